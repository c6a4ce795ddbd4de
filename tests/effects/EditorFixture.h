#pragma once
// The effect editors' screens in a launched headless app: a navigation stack with a plain
// home stand-in, the photo library authorised (its own folder), plenty of free space. Helpers
// push an editor, touch its controls, answer alerts and read the album "Tintora".

#include "EffectsFixture.h"

#include "projects/services/TintoraShareManager.h"
#include "tests/support/AppHarness.h"

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <functional>

namespace effectstest {

class EditorFixture : public EffectsFixture {
protected:
    void SetUp() override {
        harness = std::make_unique<tintora::testing::AppHarness>();
        beforeLaunch();
        harness->launch();
        harness->advance(10);
        EffectsFixture::SetUp();
        if (IsSkipped()) return;
        TintoraShareManager::sharedInstance().reset();
        platform::photos::PhotoLibrary::shared().setRootPath(harness->sandbox() / "TestPhotoLibrary");
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        platform::photos::AccessSettings::shared().setPhotoStatus(
            platform::photos::AuthorizationStatus::Authorized);
        nav = platform::ui::NavigationController::create();
        home = platform::ui::make<platform::ui::ViewController>();
        nav->setNavigationBarHidden(true);
        nav->setViewControllers({home});
        harness->window().setRootViewController(nav);
        harness->advance(1);
    }
    // Runs with the harness made (its main queue fresh), before the app launches.
    virtual void beforeLaunch() {}
    void TearDown() override {
        TintoraShareManager::sharedInstance().reset();
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        platform::photos::PhotoLibrary::shared().setRootPath({});
        nav.reset();
        home.reset();
        harness.reset();
    }

    void push(const platform::ui::ViewControllerPtr& vc) {
        nav->pushViewController(vc, false);
        advance(1);
    }
    // Moves the clock and lays the window out, as a frame on screen would.
    void advance(double s) {
        harness->advance(s);
        harness->window().layoutIfNeeded();
        harness->settle();
    }

    // The first view with the identifier under `root` (the window when null).
    platform::ui::ViewPtr find(const std::string& identifier, platform::ui::ViewPtr root = nullptr) {
        if (!root) root = harness->window().shared_from_this();
        if (root->accessibilityIdentifier == identifier && !root->isHidden()) return root;
        for (const auto& v : root->subviews())
            if (auto hit = find(identifier, v)) return hit;
        return nullptr;
    }
    platform::ui::Point centreOf(const platform::ui::ViewPtr& v) {
        return v->convertPointTo({v->bounds().width() / 2, v->bounds().height() / 2}, nullptr);
    }
    void touchDown(const platform::ui::ViewPtr& v) {
        harness->window().injectTouch(1, platform::ui::TouchPhase::Began, centreOf(v));
    }
    void touchUp(const platform::ui::ViewPtr& v) {
        harness->window().injectTouch(1, platform::ui::TouchPhase::Ended, centreOf(v));
    }
    // A tap on the view with that identifier (fails the test when there is none).
    void tap(const std::string& identifier) {
        auto v = find(identifier);
        ASSERT_TRUE(v) << identifier;
        touchDown(v);
        advance(0.05);
        touchUp(v);
        advance(0.05);
    }
    // Drags along a view's middle from fraction a to fraction b of its width.
    void dragAcross(const platform::ui::ViewPtr& v, double a, double b) {
        auto p = [&](double f) {
            return v->convertPointTo({v->bounds().width() * f, v->bounds().height() / 2}, nullptr);
        };
        harness->window().injectTouch(1, platform::ui::TouchPhase::Began, p(a));
        for (int i = 1; i <= 6; ++i) {
            advance(1.0 / 60);
            harness->window().injectTouch(1, platform::ui::TouchPhase::Moved, p(a + (b - a) * i / 6));
        }
        harness->window().injectTouch(1, platform::ui::TouchPhase::Ended, p(b));
        advance(0.05);
    }

    // The top of the presentation chain above the navigation stack.
    platform::ui::ViewControllerPtr topPresented() const {
        platform::ui::ViewControllerPtr top = nav;
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return top;
    }
    std::shared_ptr<platform::ui::AlertController> alertOnScreen() const {
        return std::dynamic_pointer_cast<platform::ui::AlertController>(topPresented());
    }
    void chooseAlertAction(const std::string& title) {
        auto alert = alertOnScreen();
        ASSERT_TRUE(alert);
        for (const auto& a : alert->actions())
            if (a->title() == title) {
                alert->chooseAction(a);
                advance(1);
                return;
            }
        FAIL() << "no action " << title;
    }

    // The pictures saved into the album "Tintora", oldest first.
    static std::vector<ImagePtr> albumImages() {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(
                 platform::photos::PhotoLibrary::shared().rootPath() / "Tintora", ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        std::vector<ImagePtr> out;
        for (const auto& f : files)
            if (auto d = platform::graphics::ImageCodec::decodeFile(f.string())) out.push_back(d.image);
        return out;
    }
    // Lets a save run to its end (library write, result, overlay hidden).
    void finishSave() {
        for (int i = 0; i < 6; ++i)
            advance(0.5);
    }

    static bool allOpaque(const ImagePtr& img) {
        const auto px = img->pixels();
        for (std::size_t i = 3; i < px.size(); i += 4)
            if (px[i] != 255) return false;
        return true;
    }
    static int maxDifference(const ImagePtr& a, const ImagePtr& b) {
        if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
            return 999;
        const auto pa = a->pixels(), pb = b->pixels();
        int worst = 0;
        for (std::size_t i = 0; i < pa.size(); ++i)
            worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
        return worst;
    }

    // Mean absolute difference per channel (saved pictures go through the library's codec).
    static double meanDifference(const ImagePtr& a, const ImagePtr& b) {
        if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
            return 999;
        const auto pa = a->pixels(), pb = b->pixels();
        double sum = 0;
        for (std::size_t i = 0; i < pa.size(); ++i)
            sum += std::abs(int(pa[i]) - int(pb[i]));
        return sum / double(pa.size());
    }

    std::unique_ptr<tintora::testing::AppHarness> harness;
    std::shared_ptr<platform::ui::NavigationController> nav;
    platform::ui::ViewControllerPtr home;
};

} // namespace effectstest
