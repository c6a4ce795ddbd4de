/*
 * Feeds finger paths into a 200 by 200 window and checks which gesture recognisers fire, and which
 * touches the view beneath them still gets. The fixture fills the window with a view that writes
 * down its touch callbacks as words such as "began" and "cancelled". A test attaches recognisers
 * whose callbacks count or store what they report, sends touches with pauses between them, and
 * compares the two records. Recognisers stay attached until removed, and the record grows until it
 * is cleared, so tests with several stages reset what they reuse.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace uitest {
namespace {

class GestureTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        showWindow(Rect(0, 0, 200, 200));
        // The view covers the whole window, so window and view coordinates agree until a test sets
        // a transform.
        target = make<RecordingView>(Rect(0, 0, 200, 200));
        window->addSubview(target);
    }
    std::shared_ptr<RecordingView> target;
};

// Says yes to any pair of recognisers. The tests set it on just one of the two, which is enough to
// let both run.
struct AllowAll : GestureRecognizerDelegate {
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer*,
                                                                             GestureRecognizer*) override {
        return true;
    }
};

// Which of tap, long press and pan a touch makes, by how far and how long the finger goes.
TEST_F(GestureTest, TapLongPressAndPanThresholds) {
    struct Case {
        const char* name;
        double move; // points to the right, reached in the first 0.1 s
        double hold; // seconds down in total
        const char* expected;
    };
    // A wobble of 8 points still counts as a tap, while 12 points make a pan. That also rules out
    // the long press, although the finger stays down for 0.6 s just as in the case before.
    const Case cases[] = {
        {"quick tap", 0, 0.1, "tap"},
        {"tap with a small wobble", 8, 0.2, "tap"},
        {"held past the minimum", 0, 0.6, "long"},
        {"held but moved too far first", 12, 0.6, "pan"},
        {"drag", 40, 0.2, "pan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each gesture appends its word, so two of them firing for one touch would give a string
        // such as "tappan" and fail the comparison.
        std::string got;
        auto tapG = TapGestureRecognizer::create([&](TapGestureRecognizer& g) {
            if (g.state() == GestureStateRecognized) got += "tap";
        });
        auto longG = LongPressGestureRecognizer::create([&](LongPressGestureRecognizer& g) {
            if (g.state() == GestureState::Began) got += "long";
        });
        auto panG = PanGestureRecognizer::create([&](PanGestureRecognizer& g) {
            if (g.state() == GestureState::Began) got += "pan";
        });
        target->addGestureRecognizer(tapG);
        target->addGestureRecognizer(longG);
        target->addGestureRecognizer(panG);

        window->injectTouch(1, TouchPhase::Began, {50, 50});
        // Six frames of 1/60 s make up the first 0.1 s. A case with no movement still sends Moved
        // events, all at the starting point.
        for (int i = 1; i <= 6; ++i) {
            advance(1.0 / 60);
            window->injectTouch(1, TouchPhase::Moved, {50 + c.move * i / 6, 50});
        }
        advance(c.hold - 0.1);
        window->injectTouch(1, TouchPhase::Ended, {50 + c.move, 50});
        advance(1.0);
        EXPECT_EQ(got, c.expected);

        // The callbacks refer to this round's got, and the next round adds three recognisers of
        // its own, so these have to come off first.
        target->removeGestureRecognizer(tapG);
        target->removeGestureRecognizer(longG);
        target->removeGestureRecognizer(panG);
    }
}

TEST_F(GestureTest, SingleTapWaitsForDoubleTapToFail) {
    int singles = 0, doubles = 0;
    auto single = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++singles; });
    auto dbl = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++doubles; });
    dbl->numberOfTapsRequired = 2;
    // The single tap is held back until the double tap fails. The checks below put that moment
    // between 0.3 and 0.4 s after tap() returns.
    single->requireGestureRecognizerToFail(dbl);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(dbl);

    tap(*window, {60, 60});
    advance(0.3);
    EXPECT_EQ(singles, 0) << "still within the double-tap interval";
    advance(0.1);
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(doubles, 0);

    tap(*window, {60, 60});
    advance(0.1);
    tap(*window, {62, 61});
    advance(1.0);
    EXPECT_EQ(singles, 1) << "a double tap does not also count as a single one";
    EXPECT_EQ(doubles, 1);

    // A second tap that comes too late is two single taps.
    tap(*window, {60, 60});
    // 0.5 s outlasts the wait, so the first tap is settled as a single one before the second
    // lands; singles goes from 1 to 2 and then to 3.
    advance(0.5);
    tap(*window, {60, 60});
    advance(0.5);
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GestureTest, PinchScaleAndRotationFromTwoFingers) {
    double scale = 0, velocity = 0, rotation = 0;
    std::vector<GestureState> pinchStates;
    auto pinch = PinchGestureRecognizer::create([&](PinchGestureRecognizer& g) {
        scale = g.scale();
        velocity = g.velocity();
        pinchStates.push_back(g.state());
    });
    auto rotate =
        RotationGestureRecognizer::create([&](RotationGestureRecognizer& g) { rotation = g.rotation(); });
    auto both = std::make_shared<AllowAll>();
    pinch->delegate = both;
    target->addGestureRecognizer(pinch);
    target->addGestureRecognizer(rotate);

    // Apart from 100 to 150 points apart: scale 1.5, growing.
    window->injectTouches({{1, TouchPhase::Began, {50, 100}}, {2, TouchPhase::Began, {150, 100}}});
    for (int i = 1; i <= 5; ++i) {
        advance(1.0 / 60);
        window->injectTouches(
            {{1, TouchPhase::Moved, {50 - 5.0 * i, 100}}, {2, TouchPhase::Moved, {150 + 5.0 * i, 100}}});
    }
    EXPECT_NEAR(scale, 1.5, 1e-9);
    EXPECT_GT(velocity, 0);
    EXPECT_EQ(rotation, 0) << "no turn, no rotation";

    // Now turn the pair a quarter turn about its middle, keeping the distance.
    for (int i = 1; i <= 9; ++i) {
        advance(1.0 / 60);
        double a = M_PI / 2 * i / 9;
        Point c{100, 100};
        // Each step turns the pair by 10 degrees. 75 is half the distance reached above, so the
        // scale must stay at 1.5, and the last step ends at (100, 25) and (100, 175), where the
        // fingers then lift.
        window->injectTouches({{1, TouchPhase::Moved, {c.x - 75 * std::cos(a), c.y - 75 * std::sin(a)}},
                               {2, TouchPhase::Moved, {c.x + 75 * std::cos(a), c.y + 75 * std::sin(a)}}});
    }
    EXPECT_NEAR(rotation, M_PI / 2, 1e-9);
    EXPECT_NEAR(scale, 1.5, 1e-9);
    window->injectTouches({{1, TouchPhase::Ended, {100, 25}}, {2, TouchPhase::Ended, {100, 175}}});
    ASSERT_FALSE(pinchStates.empty());
    EXPECT_EQ(pinchStates.front(), GestureState::Began);
    EXPECT_EQ(pinchStates.back(), GestureState::Ended);
}

TEST_F(GestureTest, PinchScaleCanBeRewritten) {
    std::vector<double> scales;
    auto pinch = PinchGestureRecognizer::create([&](PinchGestureRecognizer& g) {
        scales.push_back(g.scale());
        // Setting 1.2 with the fingers 150 apart acts as if they had started 150 / 1.2 = 125
        // apart, so moving in to 140 gives 140 / 125 = 1.12. Measured from the real start of 100
        // it would be 1.4, still over the limit, and the zoom would not react.
        if (g.scale() > 1.2) g.setScale(1.2); // clamp, as a zoom limit does
    });
    target->addGestureRecognizer(pinch);
    window->injectTouches({{1, TouchPhase::Began, {50, 100}}, {2, TouchPhase::Began, {150, 100}}});
    window->injectTouches({{1, TouchPhase::Moved, {25, 100}}, {2, TouchPhase::Moved, {175, 100}}}); // 1.5
    window->injectTouches({{1, TouchPhase::Moved, {30, 100}}, {2, TouchPhase::Moved, {170, 100}}}); // 140/125
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_NEAR(scales[0], 1.5, 1e-9);
    EXPECT_NEAR(scales[1], 1.2 * 140 / 150, 1e-9) << "pinching back responds at once from the clamped scale";
}

TEST_F(GestureTest, PanTranslationVelocityAndSetTranslation) {
    std::vector<Point> translations;
    Point endVelocity;
    auto pan = PanGestureRecognizer::create([&](PanGestureRecognizer& g) {
        translations.push_back(g.translationInView(target.get()));
        if (g.state() == GestureState::Ended) endVelocity = g.velocityInView(nullptr);
    });
    target->addGestureRecognizer(pan);
    // 60 points in 0.1 s: 600 points per second.
    drag(*window, {20, 20}, {80, 20});
    ASSERT_GE(translations.size(), 2u);
    // Translation counts from where the finger went down, so the points covered before the pan
    // began are included.
    EXPECT_NEAR(translations.back().x, 60, 1e-9);
    EXPECT_NEAR(endVelocity.x, 600, 1);
    EXPECT_NEAR(endVelocity.y, 0, 1e-9);

    // Translation in a scaled view is in that view's units; setTranslation rebases.
    target->setTransform(AffineTransform::scale(2, 2));
    translations.clear();
    pan->addTarget([&](GestureRecognizer& g) {
        // Rebased once only; doing so at each event would leave nothing to add up. The cast holds
        // because this callback is added to a pan recogniser.
        if (g.state() == GestureState::Began)
            static_cast<PanGestureRecognizer&>(g).setTranslation({0, 0}, nullptr);
    });
    drag(*window, {100, 100}, {140, 100}, 4);
    // Began after 10 points (reset to 0 there), then 30 more window points = 15 view points.
    EXPECT_NEAR(translations.back().x, 15, 1e-9);
}

// The pan takes the touch over midway: the view hears of the start and later of a cancel, so it
// does not take the drag for a finished touch.
TEST_F(GestureTest, RecognisedGestureCancelsTheViewsTouches) {
    auto pan = PanGestureRecognizer::create();
    target->addGestureRecognizer(pan);
    drag(*window, {20, 20}, {100, 20});
    EXPECT_EQ(target->calls.front(), "began");
    EXPECT_EQ(target->calls.back(), "cancelled");
    EXPECT_EQ(std::count(target->calls.begin(), target->calls.end(), "ended"), 0);

    target->calls.clear();
    // With this off, the same drag reaches the view right through to the lift.
    pan->cancelsTouchesInView = false;
    drag(*window, {20, 20}, {100, 20});
    EXPECT_EQ(target->calls.back(), "ended");

    // A tap recognised on lift turns the view's end into a cancel.
    target->calls.clear();
    target->removeGestureRecognizer(pan);
    auto tapG = TapGestureRecognizer::create();
    target->addGestureRecognizer(tapG);
    tap(*window, {30, 30});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "cancelled"}));
}

// A control keeps a single-finger tap from an ancestor's single-tap recogniser; the
// ancestor's other gestures, its taps elsewhere and the control's own recognisers still
// work.
TEST_F(GestureTest, ControlKeepsItsTapFromAnAncestorsTapRecogniser) {
    int canvasTaps = 0, doubleTaps = 0, pressed = 0, ownTaps = 0;
    bool panned = false;
    auto single = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++canvasTaps; });
    auto twice = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++doubleTaps; });
    twice->numberOfTapsRequired = 2;
    auto pan = PanGestureRecognizer::create([&](PanGestureRecognizer& g) {
        if (g.state() == GestureState::Began) panned = true;
    });
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(twice);
    target->addGestureRecognizer(pan);
    auto holder = make<View>(Rect(100, 100, 80, 80));
    target->addSubview(holder);
    // In window coordinates the button covers 110 to 150 on both axes, so (130, 130) is its middle
    // and (20, 20) is well clear of it.
    auto cross = Button::create(ButtonType::Custom, Rect(10, 10, 40, 40));
    cross->addTarget([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    holder->addSubview(cross);

    tap({130, 130});
    advance(1.0);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(canvasTaps, 0);
    tap({20, 20}); // away from the control the canvas still gets its tap
    advance(1.0);
    EXPECT_EQ(canvasTaps, 1);
    drag({130, 130}, {190, 190}); // a pan starting on the control is the ancestor's
    EXPECT_TRUE(panned);
    tap({130, 130});
    advance(0.1);
    tap({130, 130});
    advance(1.0);
    EXPECT_EQ(doubleTaps, 1); // only single taps give way

    cross->setEnabled(false); // a disabled control tracks nothing
    tap({130, 130});
    advance(1.0);
    // One more than the single tap at (20, 20). The two quick taps on the enabled button added
    // nothing to this count.
    EXPECT_EQ(canvasTaps, 2);
    cross->setEnabled(true);
    auto own = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++ownTaps; });
    cross->addGestureRecognizer(own);
    tap({130, 130});
    advance(1.0);
    EXPECT_EQ(ownTaps, 1);
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsTheViewBackUntilTheGestureFails) {
    auto pan = PanGestureRecognizer::create();
    pan->delaysTouchesBegan = true;
    target->addGestureRecognizer(pan);
    window->injectTouch(1, TouchPhase::Began, {20, 20});
    EXPECT_TRUE(target->calls.empty());
    window->injectTouch(1, TouchPhase::Ended, {20, 20}); // no move: the pan fails
    // Once the pan fails, the held events are handed over in order, so the view gets both its
    // start and its end at the lift.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "ended"}));

    target->calls.clear();
    drag(*window, {20, 20}, {100, 20});
    EXPECT_TRUE(target->calls.empty()) << "a recognised pan swallows the held touches";
}

// The start reaches the view at once, but the end is held because a second tap could still turn it
// into a cancel. After 0.4 s without one the double tap has failed, and the end is delivered.
TEST_F(GestureTest, DoubleTapHoldsTheViewsEndUntilItFails) {
    auto dbl = TapGestureRecognizer::create();
    dbl->numberOfTapsRequired = 2;
    target->addGestureRecognizer(dbl);
    tap(*window, {20, 20});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began"}));
    advance(0.4);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, SimultaneousRecognitionOnlyWhenTheDelegateAllows) {
    int pans = 0, pinches = 0;
    auto pan = PanGestureRecognizer::create(
        [&](PanGestureRecognizer& g) { pans += g.state() == GestureState::Began; });
    auto pinch = PinchGestureRecognizer::create(
        [&](PinchGestureRecognizer& g) { pinches += g.state() == GestureState::Began; });
    target->addGestureRecognizer(pan);
    target->addGestureRecognizer(pinch);
    // Built to suit both gestures: over five steps the fingers go from 40 to 100 points apart
    // while their midpoint moves down 20 points, from (100, 100) to (100, 120).
    auto twoFingerSpread = [&] {
        window->injectTouches({{1, TouchPhase::Began, {80, 100}}, {2, TouchPhase::Began, {120, 100}}});
        for (int i = 1; i <= 5; ++i) {
            advance(1.0 / 60);
            window->injectTouches({{1, TouchPhase::Moved, {80 - 6.0 * i, 100 + 4.0 * i}},
                                   {2, TouchPhase::Moved, {120 + 6.0 * i, 100 + 4.0 * i}}});
        }
        window->injectTouches({{1, TouchPhase::Ended, {50, 120}}, {2, TouchPhase::Ended, {150, 120}}});
        advance(0.1);
    };
    twoFingerSpread();
    EXPECT_EQ(pans + pinches, 1) << "the first to recognise excludes the other";

    pans = pinches = 0;
    auto allow = std::make_shared<AllowAll>();
    pan->delegate = allow;
    twoFingerSpread();
    EXPECT_EQ(pans, 1);
    EXPECT_EQ(pinches, 1);
}

TEST_F(GestureTest, RequireToFailMakesTheWaiterFailWhenTheOtherRecognises) {
    int taps = 0, pans = 0;
    auto pan = PanGestureRecognizer::create(
        [&](PanGestureRecognizer& g) { pans += g.state() == GestureState::Began; });
    // The tap sits on a child, the pan on the parent; the tap waits for the pan.
    auto child = View::create(Rect(10, 10, 100, 100));
    target->addSubview(child);
    auto tapG = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++taps; });
    // The two sit on different views, and the pan has not been added to one yet when the link is
    // made; the wait has to work all the same.
    tapG->requireGestureRecognizerToFail(pan);
    child->addGestureRecognizer(tapG);
    target->addGestureRecognizer(pan);
    tap(*window, {50, 50});
    EXPECT_EQ(taps, 1) << "the pan failed at once when the finger lifted unmoved";
    drag(*window, {50, 50}, {90, 50});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pans, 1);
}

TEST_F(GestureTest, DelegateAndEnabledFlagGateRecognition) {
    // Two separate gates: receive decides whether the recogniser is given the touch at all, and
    // begin whether it may go on to recognise. By default only begin blocks, so the first tap
    // tests that gate alone.
    struct Veto : GestureRecognizerDelegate {
        bool begin = false, receive = true;
        bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return begin; }
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, Touch*) override { return receive; }
    };
    int taps = 0;
    auto tapG = TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++taps; });
    auto veto = std::make_shared<Veto>();
    tapG->delegate = veto;
    target->addGestureRecognizer(tapG);
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(target->calls.back(), "ended") << "a vetoed gesture leaves the view its touches";

    veto->begin = true;
    veto->receive = false;
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 0);

    // Both gates are open now, so the enabled flag is the only thing left to stop the tap. Once it
    // is back on, the same tap counts.
    veto->receive = true;
    tapG->setEnabled(false);
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 0);
    tapG->setEnabled(true);
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, SwipeDirections) {
    std::string got;
    auto right = SwipeGestureRecognizer::create([&](SwipeGestureRecognizer&) { got += "R"; });
    auto up = SwipeGestureRecognizer::create([&](SwipeGestureRecognizer&) { got += "U"; });
    // The other recogniser keeps its default direction, which is right. Up means that y falls,
    // from 180 to 60 in the second drag.
    up->direction = SwipeDirectionUp;
    target->addGestureRecognizer(right);
    target->addGestureRecognizer(up);
    drag(*window, {20, 100}, {120, 105});
    drag(*window, {100, 180}, {95, 60});
    drag(*window, {150, 100}, {40, 100}); // left: neither
    EXPECT_EQ(got, "RU");
    // Too slow: 100 points over 1.3 seconds.
    got.clear();
    // The last argument is the number of steps; at 1/60 s each, 80 of them take about 1.33 s.
    drag(*window, {20, 100}, {120, 100}, 80);
    EXPECT_EQ(got, "");
}

TEST_F(GestureTest, IgnoredInteractionDropsNewTouches) {
    int taps = 0;
    target->addGestureRecognizer(TapGestureRecognizer::create([&](TapGestureRecognizer&) { ++taps; }));
    // Begun twice, so it takes two ends to lift the block. The count is 1 after the first end, and
    // the tap sent then is still dropped.
    Application::shared().beginIgnoringInteractionEvents();
    Application::shared().beginIgnoringInteractionEvents();
    EXPECT_FALSE(window->injectTouch(1, TouchPhase::Began, {20, 20}));
    window->injectTouch(1, TouchPhase::Ended, {20, 20});
    Application::shared().endIgnoringInteractionEvents();
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 0) << "the block counts";
    Application::shared().endIgnoringInteractionEvents();
    Application::shared().endIgnoringInteractionEvents(); // unbalanced end changes nothing
    tap(*window, {20, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(target->calls.size() >= 1);
}

TEST_F(GestureTest, TouchReportsTapCountAndLocations) {
    std::vector<int> counts;
    struct Counting : View {
        std::vector<int>* out;
        Point where;
        void touchesBegan(const std::set<Touch*>& t, const Event*) override {
            out->push_back((*t.begin())->tapCount());
            where = (*t.begin())->locationInView(this);
        }
    };
    auto v = make<Counting>();
    // out has no default, so it must be set before the first touch reaches the view.
    v->out = &counts;
    v->setFrame(Rect(50, 50, 100, 100));
    window->addSubview(v);
    tap(*window, {60, 70});
    // A pause of 0.1 s lets the count go on to 2, while the full second further down starts it
    // again at 1.
    advance(0.1);
    tap(*window, {62, 70});
    advance(1);
    tap(*window, {62, 70});
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    // where is overwritten at each touch-down and keeps the last: (62, 70) less the view's origin
    // (50, 50) is (12, 20).
    EXPECT_EQ(v->where, (Point{12, 20}));
}

} // namespace
} // namespace uitest
