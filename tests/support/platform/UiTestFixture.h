#pragma once
// Shared set-up for view, gesture, animation, rendering and widget tests: a virtual clock,
// a clean animation engine and application, the phone profile, touch helpers, and small
// probes. `WidgetTest` adds a phone-sized key window made before each test.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/ImageChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace uitest {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::graphics::Color;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;
using platform_test::isNonBlank;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `window` a key window of the given frame.
    void showWindow(Rect frame = Rect(0, 0, 375, 667));

    static void advance(double s) { RunLoop::main().advance(s); }
    // One finger down, a short wait, up again at the same place.
    static void tap(Window& w, Point p, double hold = 0.05);
    void tap(Point p, double hold = 0.05) { tap(*window, p, hold); }
    // A tap at the middle of a view in `window`.
    void tapView(const View& v);
    // One finger dragged from `a` to `b` in `steps` moves, 1/60 s apart.
    static void drag(Window& w, Point a, Point b, int steps = 6, bool lift = true);
    void drag(Point a, Point b, int steps = 6, bool lift = true) { drag(*window, a, b, steps, lift); }

    // Null until a test or a derived fixture makes one; released before the shared state is reset.
    WindowPtr window;
};

class WidgetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        showWindow();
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
