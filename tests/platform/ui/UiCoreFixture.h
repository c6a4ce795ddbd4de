#pragma once
// Shared set-up for the view, gesture, animation and rendering tests: a virtual clock, a
// clean animation engine and application, the phone profile, and small helpers.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace uitest {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;

class UiCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock(0);
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
    }
    void TearDown() override {
        AnimationEngine::shared().reset();
        RunLoop::main().reset();
        Application::shared().resetForTesting();
    }
    static void advance(double s) { RunLoop::main().advance(s); }
    // One finger down, a short wait, up again at the same place.
    static void tap(Window& w, Point p, double hold = 0.05) {
        w.injectTouch(1, TouchPhase::Began, p);
        advance(hold);
        w.injectTouch(1, TouchPhase::Ended, p);
    }
    // One finger dragged from `a` to `b` in `steps` moves, 1/60 s apart.
    static void drag(Window& w, Point a, Point b, int steps = 6, bool lift = true) {
        w.injectTouch(1, TouchPhase::Began, a);
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            double f = double(i) / steps;
            w.injectTouch(1, TouchPhase::Moved, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
        if (lift) w.injectTouch(1, TouchPhase::Ended, b);
    }
};

// A view that writes down the touch calls it gets.
class RecordingView : public View {
public:
    using View::View;
    std::vector<std::string> calls;
    void touchesBegan(const std::set<Touch*>&, const Event*) override { calls.push_back("began"); }
    void touchesMoved(const std::set<Touch*>&, const Event*) override { calls.push_back("moved"); }
    void touchesEnded(const std::set<Touch*>&, const Event*) override { calls.push_back("ended"); }
    void touchesCancelled(const std::set<Touch*>&, const Event*) override { calls.push_back("cancelled"); }
};

// BGRA of the pixel under a point (in points) of an image.
struct Pixel {
    int b, g, r, a;
};
inline Pixel pixelAt(const platform::graphics::ImagePtr& img, double x, double y) {
    int px = int(x * img->scale()), py = int(y * img->scale());
    const std::uint8_t* p = img->pixelAt(px, py);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace uitest
