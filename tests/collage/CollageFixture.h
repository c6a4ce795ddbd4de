/*
 * Gives each collage test shared objects in a known first state and puts them back afterwards. A
 * test then fills the document with photos, picks a layout and attaches a canvas, in that order;
 * gridCanvas does the three in one call. The touch helpers send touches to the window and step the
 * run loop's virtual clock between them, so gestures take the same time on any machine. Tear-down
 * finishes pending work first, then lets the views go, and only then resets the shared objects
 * behind them.
 */
#pragma once
// Shared set-up for the collage tests: a fresh sandbox (and preference store) per test,
// the virtual clock, the phone profile, a key window, the collage document and stores
// back to their first state, solid test photos, a recording stand-in for the editor
// screen, and touch helpers.

#include "collage/COLCanvasController.h"
#include "collage/COLDataController.h"
#include "collage/CollageLayoutTemplates.h"
#include "collage/CollageShapeTemplate.h"
#include "collage/LayoutManager.h"
#include "collage/MainShapeView.h"
#include "collage/ResizeableGrideView.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/UserPreference.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace collagetest {

namespace fs = std::filesystem;
using namespace tintora;
using namespace platform::ui;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::RunLoop;
using platform::foundation::Value;
using platform::graphics::Color;
using platform::graphics::ImagePtr;

using platform_test::Rgba;
using platform_test::solidImage;

// The four sides are compared one by one with a label, so a failure names the side that is off.
// The tolerance absorbs floating-point rounding.
inline void expectRect(const Rect& got, const Rect& want, double tol = 0.01) {
    EXPECT_NEAR(got.x(), want.x(), tol) << "x";
    EXPECT_NEAR(got.y(), want.y(), tol) << "y";
    EXPECT_NEAR(got.width(), want.width(), tol) << "width";
    EXPECT_NEAR(got.height(), want.height(), tol) << "height";
}

// The editor screen as the document sees it, writing down every call.
class RecordingEditor : public COLEditingViewControllerInterface {
public:
    std::vector<std::string> calls;
    ViewPtr shadow = View::create(Rect(0, 0, 300, 300));
    void resizeAbleGridViewIsSelected(bool s) override {
        calls.push_back(s ? "selected YES" : "selected NO");
    }
    void cellSelectionChanged(View* cell) override {
        calls.push_back("changed " + std::to_string(cell->tag));
    }
    // Either view may be null here and is written as "nil": choosing the view tagged 3 with none
    // chosen before gives "shape 3 nil". The swap and cell callbacks read the tag directly and
    // need real views.
    void cellSelectionChangedSelectedDeSelected(View* s, View* d) override {
        calls.push_back("shape " + (s ? std::to_string(s->tag) : std::string("nil")) + " " +
                        (d ? std::to_string(d->tag) : std::string("nil")));
    }
    void cellSwapCompletedSrcDest(View* a, View* b) override {
        calls.push_back("swap " + std::to_string(a->tag) + " " + std::to_string(b->tag));
    }
    ViewPtr viewMainLayoutContainerShadow() override { return shadow; }
};

// Code that held the document should ask for shared() again after this, as documentWith does.
inline void resetCollageState() {
    COLDataController::resetForTesting();
    LayoutManager::resetForTesting();
}

class CollageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("collage-test");
        m_root = m_folder->path();
        RunLoop::main().reset();
        // The clock starts at 0 and is moved by advance(), so delays and long presses do not
        // depend on real time.
        RunLoop::main().useVirtualClock(0);
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
        // The sandbox is switched before the collage stores are reset, so that files they look up
        // through it belong to this test's folder.
        useSandbox(m_root / "sandbox");
        resetCollageState();
        window = Window::create(Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Work already dispatched is run out while the canvas, the window and the stores still
        // exist for it to use.
        platform::foundation::dispatch::settle();
        // The container and the editor are not reset here; they go with the fixture object, which
        // gtest makes anew for each test.
        canvas.reset();
        window.reset();
        resetCollageState();
        AnimationEngine::shared().reset();
        RunLoop::main().reset();
        Application::shared().resetForTesting();
        platform::foundation::Bundle::setMainPath({});
        useSandbox({});
        // The folder goes last, once the sandbox no longer points into it.
        m_folder.reset();
    }
    // The objects reset here belong to the root that was set before, so a change of root has to
    // drop them too. Tear-down passes an empty path.
    static void useSandbox(const fs::path& root) {
        platform::foundation::Sandbox::setRoot(root);
        platform::foundation::UserDefaults::resetStandard();
        vrnkit::VRKeyedContext::sharedInstance().reset();
        ProjectManager::shared().reset();
        UserPreference::resetDefaultPreference();
    }
    // A new run of the app in the same sandbox: every shared object starts again.
    void restart() {
        // Unlike useSandbox, this leaves the root, the standard defaults and the project manager
        // alone, so a test can look at what an earlier run left behind.
        resetCollageState();
        vrnkit::VRKeyedContext::sharedInstance().reset();
        UserPreference::resetDefaultPreference();
    }
    static void advance(double s) { RunLoop::main().advance(s); }
    // The finger number tells touches apart, so a test can hold down several at once by giving
    // different numbers.
    void touch(TouchPhase phase, Point p, int finger = 1) { window->injectTouch(finger, phase, p); }
    void tap(Point p) {
        touch(TouchPhase::Began, p);
        advance(0.05);
        touch(TouchPhase::Ended, p);
        advance(0.05);
    }
    // A one-finger drag in small steps; `hold` seconds still first (a long press).
    void drag(Point a, Point b, int steps = 10, double hold = 0) {
        touch(TouchPhase::Began, a);
        // The wait goes by in frames of 1/60 second rather than one jump, so timers fall due in
        // the course of it as they would on a device. With the default hold of 0 no time passes
        // here.
        for (double t = 0; t < hold; t += 1.0 / 60)
            advance(1.0 / 60);
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            // The fraction runs from 1/steps to exactly 1: from x 0 to 100 in 10 steps the moves
            // are at 10, 20 and so on up to 100, so the last one is already at the end point.
            double f = double(i) / steps;
            touch(TouchPhase::Moved, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
        touch(TouchPhase::Ended, b);
        // Half a second more lets whatever the release started come to rest before the test looks.
        advance(0.5);
    }
    // Photos of the given sizes into the media list.
    static void addPhotos(const std::vector<ImagePtr>& photos) {
        auto doc = COLDataController::shared();
        for (std::size_t i = 0; i < photos.size(); ++i)
            doc->addImagePropertyWithURL("photo-" + std::to_string(i), photos[i]);
        // The layout type is the number of photos, so three photos select the three-cell layouts.
        // It is taken from this call's list alone and therefore fits a document that had no photos
        // before.
        doc->setSelectedLayoutType(static_cast<std::int64_t>(photos.size()));
    }
    // A container of that size in the window at (0, 0) with a canvas controller showing the
    // document in it, and the recording editor as the document's editor.
    ViewPtr attachContainer(Size size) {
        container = View::create(Rect(0, 0, size.width, size.height));
        container->setBackgroundColor(Color::fromBytes(20, 200, 30));
        window->addSubview(container);
        editor = std::make_shared<RecordingEditor>();
        auto doc = COLDataController::shared();
        // The editor is set before the canvas exists, and the container is handed over last.
        doc->setViewController(editor);
        canvas = COLCanvasController::create(doc);
        canvas->setCanvasView(container);
        return container;
    }
    // Frames are percentages of the canvas, from 0 to 100: Rect(50, 0, 50, 100) is the right half.
    // Their order is the order of the cells, and so decides which photo goes where.
    static std::shared_ptr<LayoutInfo> gridLayout(const std::vector<Rect>& percent) {
        auto info = std::make_shared<LayoutInfo>();
        for (auto& r : percent)
            info->addFrameInfo(r);
        return info;
    }
    // A 300 × 300 grid canvas with that layout and photos.
    std::shared_ptr<ResizeableGrideView> gridCanvas(const std::vector<Rect>& percent,
                                                    const std::vector<ImagePtr>& photos) {
        addPhotos(photos);
        auto doc = COLDataController::shared();
        doc->getCollageLayoutTemplates()->setSelectedLayoutInfo(gridLayout(percent));
        attachContainer({300, 300});
        return canvas->viewResizeAbleGrid;
    }
    // Being optional, the folder can be made in SetUp and removed at a chosen point of TearDown
    // instead of living as long as the fixture.
    std::optional<platform_test::TempDir> m_folder;
    fs::path m_root;
    WindowPtr window;
    ViewPtr container;
    std::shared_ptr<COLCanvasController> canvas;
    std::shared_ptr<RecordingEditor> editor;
};

} // namespace collagetest
