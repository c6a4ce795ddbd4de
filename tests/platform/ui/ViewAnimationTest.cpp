/*
 * Drives view animations, tweens and layer animations on a clock that moves only when a test
 * advances it, so values partway through can be checked against exact numbers. Setting a property
 * inside an animation block changes the model value at once, while the presentation value moves
 * towards it as time passes. Completions are recorded in locals captured by reference, and their
 * finished flag tells an animation that ran out from one that was cut short. Tests therefore read
 * the model or presentation, advance, and then read the recorded completions.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/ui/AnimationTransaction.h"
#include "platform/ui/Tween.h"

#include <cmath>

namespace uitest {
namespace {

using ViewAnimationTest = UiTest;

TEST_F(ViewAnimationTest, ModelChangesAtOncePresentationFollowsTheClock) {
    auto v = View::create(Rect(0, 0, 100, 100));
    // Set outside an animation block, so it takes effect directly and gives the fade its start
    // value of 0.
    v->setAlpha(0);
    std::vector<bool> done;
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear,
        [&] {
            v->setAlpha(1);
            v->setCenter({150, 50});
            v->setBackgroundColor(Color(1, 0, 0, 1));
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(v->alpha(), 1);
    EXPECT_EQ(v->center(), (Point{150, 50}));
    EXPECT_EQ(v->presentation().alpha, 0);
    advance(0.25);
    auto p = v->presentation();
    EXPECT_NEAR(p.alpha, 0.25, 1e-9);
    // The centre starts at x = 50, the middle of the 100-point frame, so a quarter of the way to
    // 150 is 75.
    EXPECT_NEAR(p.center.x, 75, 1e-9);
    EXPECT_NEAR(p.backgroundColor->alpha, 0.25, 1e-9) << "from clear to red";
    EXPECT_TRUE(done.empty());
    // Brings the time to 1.01 s, just past the end, so the completion is due whatever the rounding
    // of the sum.
    advance(0.76);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(v->presentation().alpha, 1);
    EXPECT_FALSE(v->hasRunningAnimations());
}

// A running tween lives as long as the run loop holds its frame timer: it runs unowned to
// its end, and then (or when the loop drops its pending work) it is freed together with
// whatever its callbacks hold.
TEST_F(ViewAnimationTest, TweensLiveWhileTheLoopRunsThemAndNoLonger) {
    // An empty done list means that the completion is never called, which differs from a cancelled
    // tween, whose completion is called with false.
    struct Case {
        const char* name;
        double duration;
        std::function<void(Tween&)> stop; // empty: the tween runs to its end
        std::vector<bool> done;
    };
    const std::vector<Case> cases{
        {"runs to its end", 0.5, {}, {true}},
        {"finishes at once", 0, {}, {true}},
        {"cancelled", 0.5, [](Tween& t) { t.cancel(); }, {false}},
        {"dropped with the loop's work", 0.5, [](Tween&) { RunLoop::main().reset(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<int>(0);
        std::vector<bool> done;
        double last = -1;
        // Only a weak pointer is kept, so the shared pointer returned by run() is gone after this
        // statement and the test does not keep the tween alive itself.
        std::weak_ptr<Tween> tween = Tween::run(
            c.duration, [held, &last](double t) { last = t; }, [held, &done](bool f) { done.push_back(f); });
        std::weak_ptr<int> heldByCallbacks = held;
        // From here the copies captured by the two callbacks are the only owners, so
        // heldByCallbacks expires exactly when both callbacks have been destroyed.
        held.reset();
        advance(0.1);
        // A tween of zero duration may already have finished and been freed by now, so only the
        // others must still be alive.
        if (c.duration > 0) {
            ASSERT_FALSE(tween.expired()) << "a tween nobody holds still runs";
        }
        // The temporary from lock() owns the tween until the call returns, so stop may make the
        // loop drop it without destroying it in the middle of the call.
        if (c.stop) c.stop(*tween.lock());
        advance(1);
        EXPECT_EQ(done, c.done);
        if (c.done == std::vector<bool>{true}) {
            EXPECT_EQ(last, 1.0);
        }
        EXPECT_TRUE(tween.expired());
        EXPECT_TRUE(heldByCallbacks.expired());
    }
}

// Dropping every animation also drops the ones their completions start: the view takes
// touches again and may go away without the engine touching it later.
TEST_F(ViewAnimationTest, ResetAlsoDropsAnimationsStartedByCompletions) {
    auto v = View::create(Rect(0, 0, 100, 100));
    int chained = 0;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.5); },
        [&](bool) {
            ++chained;
            View::animateWithDuration(1.0, [&] { v->setAlpha(1); });
        });
    // No time has passed, yet the count below is 1: reset() itself runs the completion, which
    // starts a second animation while the engine is being emptied.
    AnimationEngine::shared().reset();
    EXPECT_EQ(chained, 1);
    EXPECT_FALSE(AnimationEngine::shared().isAnimating(v.get()));
    EXPECT_EQ(v->hitTest({50, 50}, nullptr), v) << "no animation left blocks its touches";
    // Gives up the test's own reference. Nothing is asserted afterwards: the test passes if a
    // second reset and an advance past both one-second durations run without reaching the view.
    v.reset();
    AnimationEngine::shared().reset();
    advance(2);
}

TEST_F(ViewAnimationTest, CurvesDelayAndSpring) {
    auto v = View::create(Rect(0, 0, 10, 10));
    View::animateWithDuration(1.0, 0.5, AnimationOptionCurveEaseIn, [&] { v->setCenter({105, 5}); });
    advance(0.4);
    EXPECT_EQ(v->presentation().center.x, 5) << "during the delay the start value shows";
    // The time is now 1.0 s, of which 0.5 s was delay, so the animation is at 0.5 of its duration;
    // a linear curve would show 55 there.
    advance(0.6); // half way through the ease-in
    double x = v->presentation().center.x;
    EXPECT_GT(x, 5);
    EXPECT_LT(x, 55) << "ease-in is behind linear at the middle";
    advance(0.6);

    // An underdamped spring passes its target before settling on it.
    View::animateWithDuration(1.0, 0, 0.3, 0, AnimationOptionNone, [&] { v->setCenter({205, 5}); });
    double peak = 0;
    // Sampled frame by frame because the overshoot is passed during the run and cannot be seen in
    // the final value.
    for (int i = 0; i < 60; ++i) {
        advance(1.0 / 60);
        peak = std::max(peak, v->presentation().center.x);
    }
    EXPECT_GT(peak, 205);
    // Sixty steps of 1/60 s may add up to slightly less than a second, so this moves clearly past
    // the end before the exact comparison.
    advance(0.1);
    EXPECT_EQ(v->presentation().center.x, 205);
}

TEST_F(ViewAnimationTest, RemovalAndReplacementReportUnfinished) {
    auto v = View::create(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.5); }, [&](bool f) { log.push_back(f ? "a:done" : "a:cut"); });
    advance(0.5);
    v->removeAllAnimations();
    EXPECT_EQ(v->presentation().alpha, 0.5) << "removed: the model value shows";
    // Lets the loop turn before the log is read, so the check does not depend on the completion
    // being called inside removeAllAnimations().
    advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"a:cut"}));

    // A new animation of the same property cuts the running one short...
    log.clear();
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear, [&] { v->setAlpha(1); },
        [&](bool f) { log.push_back(f ? "b:done" : "b:cut"); });
    advance(0.5);
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear, [&] { v->setAlpha(0); },
        [&](bool f) { log.push_back(f ? "c:done" : "c:cut"); });
    // The first fade shows 0.75 at this point (from 0.5 to 1, half done), but the new one starts
    // from the model value 1 that the first had already set.
    EXPECT_EQ(v->presentation().alpha, 1) << "without beginFromCurrentState it starts from the model value";
    advance(1.1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:cut", "c:done"}));

    // ...unless it begins from the current state, which also starts from what is shown.
    log.clear();
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear, [&] { v->setAlpha(1); },
        [&](bool f) { log.push_back(f ? "d:done" : "d:cut"); });
    advance(0.5);
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState, [&] { v->setAlpha(0); },
        [&](bool f) { log.push_back(f ? "e:done" : "e:cut"); });
    // The model value was already 1 here, so 0.5 can only come from what was shown.
    EXPECT_NEAR(v->presentation().alpha, 0.5, 1e-9);
    advance(1.1);
    // The older fade is not cut: it ends 0.5 s after the newer one began and the newer one 0.5 s
    // later, hence the order.
    EXPECT_EQ(log, (std::vector<std::string>{"d:done", "e:done"}));
}

TEST_F(ViewAnimationTest, ZeroDurationAndDisabledAnimationsCompleteNextTurn) {
    auto v = View::create(Rect(0, 0, 10, 10));
    int calls = 0;
    View::animateWithDuration(
        0, [&] { v->setAlpha(0.3); }, [&](bool f) { calls += f; });
    EXPECT_EQ(v->presentation().alpha, 0.3);
    EXPECT_EQ(calls, 0) << "not inside the call";
    RunLoop::main().runDue();
    EXPECT_EQ(calls, 1);

    View::performWithoutAnimation([&] {
        View::animateWithDuration(
            1, [&] { v->setAlpha(0.9); }, [&](bool f) { calls += f; });
    });
    EXPECT_EQ(v->presentation().alpha, 0.9);
    // The clock has not moved, so the one-second duration was ignored; running what is due is
    // enough to deliver the completion.
    RunLoop::main().runDue();
    EXPECT_EQ(calls, 2);
}

TEST_F(ViewAnimationTest, KeyframesRepeatAndAutoreverse) {
    auto v = View::create(Rect(0, 0, 10, 10));
    // Relative times are fractions of the whole second: x moves from 5 to 105 in the first half,
    // then y from 5 to 105 in the second. At 0.25 s x is 55, and at 0.75 s y is 55.
    View::animateKeyframesWithDuration(1.0, 0, 0, [&] {
        View::addKeyframeWithRelativeStartTime(0, 0.5, [&] { v->setCenter({105, 5}); });
        View::addKeyframeWithRelativeStartTime(0.5, 0.5, [&] { v->setCenter({105, 105}); });
    });
    advance(0.25);
    EXPECT_NEAR(v->presentation().center.x, 55, 1e-9);
    EXPECT_NEAR(v->presentation().center.y, 5, 1e-9);
    advance(0.5);
    EXPECT_NEAR(v->presentation().center.x, 105, 1e-9);
    EXPECT_NEAR(v->presentation().center.y, 55, 1e-9);
    advance(0.5);

    // Starts as true so that the false expected at the end must have been written by the
    // completion.
    bool finished = true;
    int calls = 0;
    View::animateWithDuration(
        1.0, 0, AnimationOptionCurveLinear | AnimationOptionRepeat | AnimationOptionAutoreverse,
        [&] { v->setAlpha(0); },
        [&](bool f) {
            finished = f;
            ++calls;
        });
    advance(1.5); // on the way back
    EXPECT_NEAR(v->presentation().alpha, 0.5, 1e-9);
    advance(10);
    EXPECT_EQ(calls, 0) << "repeats until removed";
    v->removeAllAnimations();
    advance(0.01);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finished);
}

TEST_F(ViewAnimationTest, LayerAnimationsByKey) {
    auto v = View::create(Rect(0, 0, 40, 40));
    auto spin = LayerAnimation::basic("transform.rotation.z");
    spin.fromValue = 0.0;
    spin.toValue = 2 * M_PI;
    spin.duration = 1;
    spin.repeatCount = INFINITY;
    spin.timingFunction = TimingFunction::Linear;
    bool stopped = false, stoppedFinished = true;
    spin.didStop = [&](bool f) {
        stopped = true;
        stoppedFinished = f;
    };
    v->addAnimation(spin, "rotationAnimation");
    // Two whole turns and a quarter: 0.25 of 2π is the π/2 expected below.
    advance(2.25);
    auto r = v->presentationValueForKeyPath("transform.rotation.z");
    ASSERT_TRUE(r);
    EXPECT_NEAR(std::get<double>(*r), M_PI / 2, 1e-9);
    EXPECT_TRUE(v->transform().isIdentity()) << "layer animations leave the model alone";
    EXPECT_EQ(v->animationKeys(), std::vector<std::string>{"rotationAnimation"});

    // Without a fromValue it starts from the view's own scale of 1, so half way to 0.4 is 0.7. The
    // way back doubles the 0.5 s, so it is over after 1 s and gone at 1.25 s.
    auto pulse = LayerAnimation::basic("transform.scale");
    pulse.toValue = 0.4;
    pulse.duration = 0.5;
    pulse.autoreverses = true;
    pulse.timingFunction = TimingFunction::Linear;
    v->addAnimation(pulse, "scaleAnimation");
    advance(0.25);
    EXPECT_NEAR(std::get<double>(*v->presentationValueForKeyPath("transform.scale")), 0.7, 1e-9);
    advance(1.0);
    EXPECT_EQ(v->animationForKey("scaleAnimation"), nullptr) << "removed when done";

    auto colours = LayerAnimation::keyframe("backgroundColor");
    colours.values = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    colours.duration = 2;
    colours.timingFunction = TimingFunction::Linear;
    v->addAnimation(colours, "colorAnimation");
    advance(1);
    auto c = std::get<Color>(*v->presentationValueForKeyPath("backgroundColor"));
    EXPECT_NEAR(c.red, 0.5, 1e-9);
    EXPECT_NEAR(c.blue, 0.5, 1e-9);

    // The rotation repeats without end, so removing it is what stops it, and didStop reports
    // false.
    v->removeAnimation("rotationAnimation");
    EXPECT_EQ(v->animationForKey("rotationAnimation"), nullptr);
    advance(0.01);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(stoppedFinished);
}

TEST_F(ViewAnimationTest, TransactionCompletesAfterItsAnimations) {
    auto v = View::create(Rect(0, 0, 10, 10));
    // Stays negative until the block runs, so a value below zero means not yet completed.
    double doneAt = -1;
    AnimationTransaction::begin();
    AnimationTransaction::setCompletionBlock([&] { doneAt = RunLoop::main().now(); });
    View::animateWithDuration(0.3, [&] { v->setAlpha(0); });
    View::animateWithDuration(0.5, [&] { v->setCenter({50, 50}); });
    AnimationTransaction::commit();
    // The 0.3 s fade is over by now but the 0.5 s move is not, so the block must still wait.
    advance(0.4);
    EXPECT_LT(doneAt, 0);
    advance(0.2);
    // The clock is at 0.6 s, so 0.5 shows that the block ran when the longer animation ended and
    // not at the end of the advance.
    EXPECT_NEAR(doneAt, 0.5, 1e-9);
}

TEST_F(ViewAnimationTest, AnimatingViewsIgnoreTouchesUnlessAllowed) {
    auto root = View::create(Rect(0, 0, 100, 100));
    auto v = View::create(Rect(0, 0, 50, 50));
    root->addSubview(v);
    View::animateWithDuration(1, [&] { v->setAlpha(0.5); });
    // The point lies inside both views; while the child animates, the touch falls to its parent.
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), root);
    advance(1.1);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), v);
    View::animateWithDuration(1, 0, AnimationOptionAllowUserInteraction, [&] { v->setAlpha(1); });
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), v);
}

TEST_F(ViewAnimationTest, TransitionFromViewSwapsAndCompletes) {
    auto window = Window::create(Rect(0, 0, 100, 100));
    auto from = View::create(Rect(0, 0, 100, 100));
    auto to = View::create(Rect(0, 0, 100, 100));
    window->addSubview(from);
    bool done = false;
    View::transitionFromView(from, to, 0.3, AnimationOptionTransitionCrossDissolve,
                             [&](bool f) { done = f; });
    // The views are swapped within the call, before any time passes; the dissolve then runs on the
    // window that contains them, which is why the window is asked for running animations.
    EXPECT_EQ(to->superview(), window.get());
    EXPECT_EQ(from->superview(), nullptr);
    EXPECT_TRUE(window->hasRunningAnimations());
    advance(0.31);
    EXPECT_TRUE(done);
    EXPECT_FALSE(window->hasRunningAnimations());
}

} // namespace
} // namespace uitest
