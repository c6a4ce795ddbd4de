/*
 * Gives each test the same starting state and feeds touches to windows by hand. The shared run
 * loop, animation engine, application and device profile are reset both before and after a test,
 * so one test's state does not reach the next. Within a gesture, time passes through advance().
 */
#include "tests/support/platform/UiTestFixture.h"

namespace uitest {

void UiTest::SetUp() {
    RunLoop::main().reset();
    RunLoop::main().useVirtualClock(0);
    AnimationEngine::shared().reset();
    Application::shared().resetForTesting();
    DeviceProfile::setCurrent(DeviceProfile::phone());
}

void UiTest::TearDown() {
    window.reset();
    AnimationEngine::shared().reset();
    RunLoop::main().reset();
    Application::shared().resetForTesting();
    DeviceProfile::setCurrent(DeviceProfile::phone());
}

void UiTest::showWindow(Rect frame) {
    window = Window::create(frame);
    window->makeKeyAndVisible();
}

void UiTest::tap(Window& w, Point p, double hold) {
    w.injectTouch(1, TouchPhase::Began, p);
    advance(hold);
    w.injectTouch(1, TouchPhase::Ended, p);
}

void UiTest::tapView(const View& v) {
    tap(v.convertPointTo(Point{v.bounds().width() / 2, v.bounds().height() / 2}, nullptr));
}

void UiTest::drag(Window& w, Point a, Point b, int steps, bool lift) {
    w.injectTouch(1, TouchPhase::Began, a);
    for (int i = 1; i <= steps; ++i) {
        advance(1.0 / 60);
        // f ends at 1, so the last move lands on `b`, where the finger lifts; six steps take 0.1
        // s.
        double f = double(i) / steps;
        w.injectTouch(1, TouchPhase::Moved, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
    }
    if (lift) w.injectTouch(1, TouchPhase::Ended, b);
}

} // namespace uitest
