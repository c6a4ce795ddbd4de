#pragma once
// A small app for driving the hosts: one screen with a label, a button, a text field, a
// pan area, a pinch area and a rotation area, plus a hidden and a transparent label. The
// delegate writes down the lifecycle calls it gets.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/host/HostSettings.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/ImageChecks.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

using namespace platform::ui;
using platform::graphics::Color;

struct Record {
    std::vector<std::string> calls; // lifecycle, in order
    std::string launchURL;
    std::vector<std::string> openedURLs;
    int presses = 0;
    std::optional<Point> panTranslation;
    std::optional<double> pinchScale;
    std::optional<double> rotation;
};

inline const Color kBackground{0.2, 0.4, 0.8, 1.0};

class FixtureScreen : public ViewController {
public:
    explicit FixtureScreen(Record* record) : m_record(record) {}
    std::shared_ptr<TextField> field;

    void viewDidLoad() override {
        auto root = view();
        root->setBackgroundColor(kBackground);
        root->addSubview(Label::create("Hello", Rect(20, 100, 200, 30)));
        auto button = Button::create(ButtonType::System, Rect(20, 150, 150, 44));
        button->setTitle("Press me");
        Record* rec = m_record;
        button->addTarget([rec](Control&) { ++rec->presses; }, ControlEventTouchUpInside);
        root->addSubview(button);
        field = TextField::create(Rect(20, 210, 300, 40));
        field->accessibilityIdentifier = "nameField";
        field->placeholder = "Your name";
        root->addSubview(field);

        auto pan = View::create(Rect(0, 300, 375, 150));
        pan->accessibilityIdentifier = "panArea";
        pan->addGestureRecognizer(PanGestureRecognizer::create([rec](PanGestureRecognizer& g) {
            if (g.state() == GestureState::Ended) rec->panTranslation = g.translationInView(nullptr);
        }));
        root->addSubview(pan);
        auto pinch = View::create(Rect(0, 460, 187, 200));
        pinch->multipleTouchEnabled = true;
        pinch->addGestureRecognizer(PinchGestureRecognizer::create([rec](PinchGestureRecognizer& g) {
            if (g.state() == GestureState::Ended) rec->pinchScale = g.scale();
        }));
        root->addSubview(pinch);
        auto rotate = View::create(Rect(188, 460, 187, 200));
        rotate->multipleTouchEnabled = true;
        rotate->addGestureRecognizer(RotationGestureRecognizer::create([rec](RotationGestureRecognizer& g) {
            if (g.state() == GestureState::Ended) rec->rotation = g.rotation();
        }));
        root->addSubview(rotate);

        auto hidden = Label::create("Secret", Rect(20, 260, 100, 30));
        hidden->setHidden(true);
        root->addSubview(hidden);
        auto ghost = Label::create("Ghost", Rect(140, 260, 100, 30));
        ghost->setAlpha(0);
        root->addSubview(ghost);
    }

private:
    Record* m_record;
};

class FixtureDelegate : public ApplicationDelegate {
public:
    explicit FixtureDelegate(Record* record) : m_record(record) {}
    std::shared_ptr<FixtureScreen> screen;

    bool applicationDidFinishLaunchingWithOptions(Application&,
                                                  const platform::foundation::Dictionary& o) override {
        m_record->calls.push_back("didFinishLaunching");
        if (auto it = o.find(Application::LaunchOptionsURLKey); it != o.end() && it->second.isString())
            m_record->launchURL = *it->second.asString();
        screen = make<FixtureScreen>(m_record);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return true;
    }
    bool applicationOpenURLOptions(Application&, const std::string& url,
                                   const platform::foundation::Dictionary&) override {
        m_record->calls.push_back("openURL");
        m_record->openedURLs.push_back(url);
        return true;
    }
    void applicationDidBecomeActive(Application&) override { m_record->calls.push_back("didBecomeActive"); }
    void applicationWillResignActive(Application&) override { m_record->calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(Application&) override {
        m_record->calls.push_back("didEnterBackground");
    }
    void applicationWillEnterForeground(Application&) override {
        m_record->calls.push_back("willEnterForeground");
    }
    void applicationWillTerminate(Application&) override { m_record->calls.push_back("willTerminate"); }

private:
    Record* m_record;
};

// Clean shared state around each test, and a scratch folder.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::RunLoop::main().reset();
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        platform::host::HostSettings::shared().reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_scratch.emplace(std::string("host_tests_") + info->test_suite_name() + "_" + info->name());
        dir = m_scratch->path();
    }
    void TearDown() override {
        AnimationEngine::shared().reset();
        platform::foundation::RunLoop::main().reset();
        Application::shared().resetForTesting();
        m_scratch.reset();
    }
    std::shared_ptr<FixtureDelegate> makeDelegate() { return std::make_shared<FixtureDelegate>(&record); }

    Record record;
    std::filesystem::path dir;

private:
    std::optional<platform_test::TempDir> m_scratch;
};

using platform_test::distinctColours;

} // namespace hosttest
