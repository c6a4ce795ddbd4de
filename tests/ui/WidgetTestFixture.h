/*
 * Gestures here are touches injected into the window with steps of the virtual clock between them,
 * so timing does not depend on real time. The run loop, animation engine, application and device
 * profile are shared by the whole process, which is why they are put back both before and after
 * each test. The image check at the end stands apart from the fixture.
 */
#pragma once
// Shared set-up for the toolkit widget tests: virtual clock, clean animation engine and
// application, the phone profile, a key window, and touch helpers.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace widgettest {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock(0);
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
        window = Window::create(Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    // The window is let go before the shared objects are reset, so its teardown still finds them
    // as the test left them.
    void TearDown() override {
        window.reset();
        AnimationEngine::shared().reset();
        RunLoop::main().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
    }
    static void advance(double s) { RunLoop::main().advance(s); }
    void tap(Point p, double hold = 0.05) {
        window->injectTouch(1, TouchPhase::Began, p);
        advance(hold);
        window->injectTouch(1, TouchPhase::Ended, p);
    }
    void tapView(const View& v) {
        // The centre is worked out in the view's own coordinates and has to be converted, because
        // tap hands its point straight to the window.
        tap(v.convertPointTo(Point{v.bounds().width() / 2, v.bounds().height() / 2}, nullptr));
    }
    // Moves are 1/60 s apart and start at step 1, so the last one lands exactly on b: from x = 0
    // to 80 in 8 steps they fall on 10, 20 and so on up to 80. With lift false the finger stays
    // down, so a test can look at the state in mid-drag.
    void drag(Point a, Point b, int steps = 8, bool lift = true) {
        window->injectTouch(1, TouchPhase::Began, a);
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            double f = double(i) / steps;
            window->injectTouch(1, TouchPhase::Moved, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
        if (lift) window->injectTouch(1, TouchPhase::Ended, b);
    }
    WindowPtr window;
};

// True when the image is not a single colour.
inline bool isNonBlank(const platform::graphics::ImagePtr& img) {
    if (!img || img->pixelWidth() == 0) return false;
    const std::uint8_t* first = img->pixelAt(0, 0);
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x) {
            const std::uint8_t* p = img->pixelAt(x, y);
            // All four channels count, so a difference in the fourth alone makes the image
            // non-blank.
            for (int c = 0; c < 4; ++c)
                if (p[c] != first[c]) return true;
        }
    return false;
}

} // namespace widgettest
