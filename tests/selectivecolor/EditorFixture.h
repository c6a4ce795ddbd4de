#pragma once
// The editor screen in the headless app: a new selective-colour project with a small
// synthetic photo (a saturated subject block on a saturated background), a mask with the
// subject dark, the screen as the window's root, and window touch injection in canvas
// points. Skips when no GL context can be made.

#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "routing/ProjectType.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/TNEditingViewController.h"
#include "tests/support/AppHarness.h"
#include "tests/support/RecordingRouter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sctest {

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Point;
using tintora::TNEditingViewController;

inline bool isGrey(const std::uint8_t* bgra, int tolerance = 3) {
    return std::max({bgra[0], bgra[1], bgra[2]}) - std::min({bgra[0], bgra[1], bgra[2]}) <= tolerance;
}
inline int spread(const std::uint8_t* bgra) {
    return std::max({bgra[0], bgra[1], bgra[2]}) - std::min({bgra[0], bgra[1], bgra[2]});
}

class EditorFixture : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 150;
    // The subject block, in photo pixels (half open).
    static constexpr int kSX0 = 60, kSY0 = 40, kSX1 = 140, kSY1 = 110;
    static bool inSubject(int x, int y) { return x >= kSX0 && x < kSX1 && y >= kSY0 && y < kSY1; }

    void SetUp() override {
        probe = platform::gl::GLContext::create();
        if (!probe) GTEST_SKIP() << "no OpenGL ES context on this machine";
        harness = std::make_unique<tintora::testing::AppHarness>();
        harness->launch();
    }
    void TearDown() override {
        if (editor) tintora::ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        editor.reset();
        project.reset();
        harness.reset();
        probe.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
    }

    // Smoothly varying, saturated colours: orange-red subject on a blue-green background.
    static ImagePtr photo() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
                if (inSubject(x, y)) {
                    p[0] = 30;
                    p[1] = static_cast<std::uint8_t>(90 + x / 4);
                    p[2] = 230;
                } else {
                    p[0] = 220;
                    p[1] = static_cast<std::uint8_t>(120 + y / 3);
                    p[2] = 40;
                }
                p[3] = 255;
            }
        return Image::create(kW, kH, std::move(px));
    }
    static ImagePtr subjectMask() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
                p[0] = p[1] = p[2] = inSubject(x, y) ? 0 : 255;
                p[3] = 255;
            }
        return Image::create(kW, kH, std::move(px));
    }

    // A new project with the photo, the editor on screen, appeared and settled. `before` is
    // handed the editor and the project's photo before its view loads.
    void openEditor(const ImagePtr& mask,
                    const std::function<void(TNEditingViewController&, const ImagePtr&)>& before = {}) {
        project = tintora::ProjectManager::shared().createProjectForType(tintora::ProjectTypeTintora);
        ASSERT_TRUE(project);
        auto original = photo();
        project->setOriginalImage(original);
        harness->settle();
        editor = platform::ui::make<TNEditingViewController>();
        editor->setLaunch(tintora::ProjectManager::shared().editorLaunch(photo(), 0));
        editor->setSegmentationMask(mask);
        if (before) before(*editor, original);
        editor->makeSaveRouter = [this] { return saveRouter; };
        editor->makeBackRouter = [this] { return backRouter; };
        harness->window().setRootViewController(editor);
        harness->window().makeKeyAndVisible();
        harness->advance(2.0); // the compare view's fade
        ASSERT_TRUE(editor->canvasView && editor->canvasView->isReady());
    }

    // A photo point in window coordinates.
    Point onScreen(Point canvasPoint) const {
        return editor->canvasView->convertPointTo(canvasPoint, nullptr);
    }

    void touch(int finger, platform::ui::TouchPhase phase, Point canvasPoint) {
        harness->window().injectTouch(finger, phase, onScreen(canvasPoint));
        harness->settle();
    }
    // One finger from `from` to `to` in `steps` moves, then lifted.
    void stroke(Point from, Point to, int steps = 12) {
        touch(1, platform::ui::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            touch(1, platform::ui::TouchPhase::Moved,
                  {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        touch(1, platform::ui::TouchPhase::Ended, to);
    }
    void setBrush(double value) {
        editor->BrushSlider->setValue(value);
        editor->brushChange(editor->BrushSlider.get());
        editor->hideSubViewForbrushSet();
    }
    ImagePtr capture() const { return editor->canvasView->captureImageFromCurrentCanvas(); }

    std::shared_ptr<platform::gl::GLContext> probe;
    std::unique_ptr<tintora::testing::AppHarness> harness;
    std::shared_ptr<tintora::Project> project;
    std::shared_ptr<TNEditingViewController> editor;
    std::shared_ptr<tintora::testing::RecordingRouter> saveRouter =
        std::make_shared<tintora::testing::RecordingRouter>();
    std::shared_ptr<tintora::testing::RecordingRouter> backRouter =
        std::make_shared<tintora::testing::RecordingRouter>();
};

} // namespace sctest
