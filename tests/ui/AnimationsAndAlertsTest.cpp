/*
 * Exercises view animations, alerts and screen transitions against a virtual clock. A typical test
 * creates an AppHarness, starts an effect, and then advances the clock to just before and just
 * after an expected end, so timing is checked without real waiting. Model values such as frame and
 * transform hold the final state at once, while presentation() gives what is on screen at that
 * moment. The alert tests that present something launch the app first, because they need a screen
 * to present from. The transition tests skip navigation and hand the animators a context built
 * from a bare container and two controllers.
 */
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/support/AppHarness.h"
#include "ui/ActivityIndicatorAnimationView.h"
#include "ui/CustomAlertManager.h"
#include "ui/EmptyAnimator.h"
#include "ui/InvertedPushPopAnimator.h"
#include "ui/ProjectTransitioningProtocol.h"
#include "ui/PushPopAnimator.h"
#include "ui/ShopInternetCheckerView.h"
#include "ui/StandardAlerts.h"
#include "ui/VRGroupAnimation.h"
#include "ui/VRNAnimation.h"
#include "ui/ViewEffects.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using namespace platform::ui;
using platform::graphics::AffineTransform;
using testing::AppHarness;

// Three 20 point squares in a row, at x = 10, 40 and 70. Tests that use a 200 point wide parent
// can tell from a centre below 0 or from 200 up that a view starts outside it.
std::vector<ViewPtr> threeViews(const ViewPtr& parent) {
    std::vector<ViewPtr> views;
    for (int i = 0; i < 3; ++i) {
        auto v = View::create({10.0 + 30 * i, 20, 20, 20});
        parent->addSubview(v);
        views.push_back(v);
    }
    return views;
}

// Which of the views still animate after `t` seconds of the virtual clock.
std::vector<bool> runningAfter(AppHarness& h, double t, const std::vector<ViewPtr>& views) {
    // Time adds up over calls: each one moves the shared clock on from where the last call left
    // it, so t is a step and not a point in time.
    h.advance(t);
    std::vector<bool> out;
    for (const auto& v : views)
        out.push_back(v->hasRunningAnimations());
    return out;
}

// View i ends after (i + 1) × d. The four samples fall at d - 0.01, d + 0.01, 2d + 0.01 and 3d +
// 0.01, and one more view has stopped at each sample after the first.
TEST(VRNAnimation, AlternatingSlidesTakeOneTwoAndThreeSteps) {
    AppHarness h;
    auto parent = View::create({0, 0, 200, 200});
    auto views = threeViews(parent);
    VRNAnimation animation;
    animation.animationType = 4;
    animation.animateViews(views);
    const double d = animation.flAnimationDuration;
    // Starting places: even views from the left, the odd one from the right edge.
    EXPECT_LT(views[0]->presentation().center.x, 0);
    EXPECT_GE(views[1]->presentation().center.x, 200);
    EXPECT_EQ(runningAfter(h, d - 0.01, views), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(runningAfter(h, 0.02, views), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(runningAfter(h, d, views), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(runningAfter(h, d, views), (std::vector<bool>{false, false, false}));
    // The slide must leave no trace: the views are visible, opaque and back on the frames they
    // were created with.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(views[i]->isHidden());
        EXPECT_EQ(views[i]->alpha(), 1);
        EXPECT_EQ(views[i]->frame(), (Rect{10.0 + 30 * i, 20, 20, 20}));
    }
}

// Type 7 runs all views together and ends them at 2d. Type 8 ends them one after another at d, 2d
// and 3d. The samples sit 0.01 s to either side of those ends.
TEST(VRNAnimation, ZoomsTogetherOrStaggered) {
    for (long type : {7L, 8L}) {
        SCOPED_TRACE(type);
        AppHarness h;
        auto parent = View::create({0, 0, 200, 200});
        auto views = threeViews(parent);
        VRNAnimation animation;
        animation.animationType = type;
        animation.animateViews(views);
        const double d = animation.flAnimationDuration;
        if (type == 7) {
            EXPECT_EQ(runningAfter(h, 2 * d - 0.01, views), (std::vector<bool>{true, true, true}));
            EXPECT_EQ(runningAfter(h, 0.02, views), (std::vector<bool>{false, false, false}));
        } else {
            EXPECT_EQ(runningAfter(h, d + 0.01, views), (std::vector<bool>{false, true, true}));
            EXPECT_EQ(runningAfter(h, d, views), (std::vector<bool>{false, false, true}));
            EXPECT_EQ(runningAfter(h, d, views), (std::vector<bool>{false, false, false}));
        }
        // A zoom works on the transform, so anything but identity here would leave the view at the
        // wrong size for good.
        for (const auto& v : views)
            EXPECT_EQ(v->transform(), AffineTransform::identity());
    }
}

TEST(VRNAnimation, UnknownTypesAndEmptyGroupsAnimateNothing) {
    AppHarness h;
    auto parent = View::create({0, 0, 200, 200});
    auto views = threeViews(parent);
    VRNAnimation animation;
    // An unknown type must return before it hides or moves a view, or the views would be left in a
    // starting state that no animation brings them back from.
    animation.animationType = 14;
    animation.animateViews(views);
    animation.animationType = 2;
    // The empty group is paired with another type, so that it is the missing views and not the
    // type that leaves nothing to do.
    animation.animateViews({});
    for (const auto& v : views) {
        EXPECT_FALSE(v->isHidden());
        EXPECT_FALSE(v->hasRunningAnimations());
    }
}

// Keeps the last view reported as active; it stays null until the animation calls back.
class PanelDelegate : public VRNAnimationDelegate {
public:
    void setActiveView(const ViewPtr& view) override { active = view; }
    ViewPtr active;
};

TEST(VRNAnimation, PanelSwapMovesBothPanelsAndTellsTheDelegate) {
    AppHarness h;
    VRNAnimation animation;
    auto delegate = std::make_shared<PanelDelegate>();
    animation.customDelegate = delegate;
    // With this flag, touches are ignored for the whole app while the panels move. The end of the
    // swap has to lift that again, which is why the state is checked both during and after it.
    animation.boolDisableUserInteraction = true;
    auto shown = View::create({0, 600, 320, 100});
    auto hidden = View::create({0, 468, 320, 100});
    // The first argument is the panel that arrives, the second the one that leaves. The leaving
    // panel goes down by its own height, 468 + 100 = 568, and the arriving one ends at 468, where
    // the other stood.
    animation.presentView(shown, hidden);
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    h.advance(0.5);
    EXPECT_EQ(hidden->frame().y(), 568);
    EXPECT_EQ(shown->frame().y(), 468);
    EXPECT_EQ(delegate->active, shown);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

// Steps run strictly one after another, and the completion handler follows the last one. Both
// blocks and handlers capture locals by reference, which is fine only because the clock is
// advanced while those locals still exist.
TEST(VRGroupAnimation, RunsStepsInOrderThenCompletesOnce) {
    AppHarness h;
    auto group = VRGroupAnimation::create();
    int done = 0;
    group->startAnimations([&] { ++done; });
    EXPECT_EQ(done, 1); // no steps: at once

    auto view = View::create({0, 0, 10, 10});
    std::vector<int> order;
    group->addAnimationWithDuration(0.3, [&] {
        order.push_back(1);
        view->setAlpha(0.5);
    });
    // This step changes no view, yet its 0.2 s still count: completion comes after 0.5 s in all,
    // not with the end of the first step.
    group->addAnimationWithDuration(0.2, [&] { order.push_back(2); });
    group->startAnimations([&] { ++done; });
    // The first step's block runs inside startAnimations, before the clock moves.
    EXPECT_EQ(order, std::vector<int>{1});
    h.advance(0.31);
    // At 0.31 s the second block has just run, while the handler is still waiting: done holds the
    // 1 from the empty start.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(done, 1);
    h.advance(0.2);
    EXPECT_EQ(done, 2);
    // Finished steps are dropped, so a later start does not play them again.
    EXPECT_TRUE(group->arrAnimations().empty());
}

TEST(ViewEffects, ShakeAddsAnAutoreversingPositionAnimation) {
    auto view = View::create({0, 0, 20, 20});
    ViewEffects::shakeView(*view);
    const auto* shake = view->animationForKey("position");
    ASSERT_NE(shake, nullptr);
    // The position is the view's centre, (10, 10) for this frame. The shake swings it 15 points to
    // each side, from -5 to 25, and leaves y alone.
    EXPECT_EQ(std::get<platform::graphics::Point>(*shake->fromValue), (platform::graphics::Point{-5, 10}));
    EXPECT_EQ(std::get<platform::graphics::Point>(*shake->toValue), (platform::graphics::Point{25, 10}));
    EXPECT_TRUE(shake->autoreverses);
    EXPECT_EQ(shake->repeatCount, 2);
}

// Follows the banner over one lifetime: shown at 0 s, a second request at 1 s is ignored, and at 3
// s it is gone. On a notch device it is 20 points taller, 84 instead of 64.
TEST(CustomAlertManager, OneBannerAtATimeWithTheNotchHeight) {
    struct Case {
        DeviceProfile profile;
        double height;
    };
    for (const auto& c : {Case{DeviceProfile::phone(), 64}, Case{DeviceProfile::notch(), 84}}) {
        SCOPED_TRACE(c.profile.name);
        AppHarness h(c.profile);
        h.launch();
        auto top = CustomAlertManager::topMostViewController();
        ASSERT_NE(top, nullptr);
        // Counts by class name among the direct subviews of the top screen, and reads the list
        // afresh on each call. A match adds 1, since a bool converts to int.
        auto banners = [&] {
            int n = 0;
            for (const auto& v : top->view()->subviews())
                n += v->className() == "CustomTopAlertView";
            return n;
        };
        CustomAlertManager::showNoInternetConnectionAlert();
        ASSERT_EQ(banners(), 1);
        ViewPtr banner;
        for (const auto& v : top->view()->subviews())
            if (v->className() == "CustomTopAlertView") banner = v;
        EXPECT_EQ(banner->frame().height(), c.height);
        EXPECT_EQ(banner->frame().y(), 0); // the model value is the slid-in place at once
        EXPECT_EQ(banner->displayedText(), "");
        h.advance(1.0);
        // The request is neither queued nor does it restart the timer; otherwise a banner would
        // still be there at 3 s.
        CustomAlertManager::showNoInternetConnectionAlert(); // dropped
        EXPECT_EQ(banners(), 1);
        h.advance(2.0); // 3 s after the first: gone
        EXPECT_EQ(banners(), 0);
        EXPECT_FALSE(CustomAlertManager::isShowing());
        // Once the first banner is gone, the manager must accept a new one, so its showing state
        // has to be reset along with the removal.
        CustomAlertManager::showNoInternetConnectionAlert();
        EXPECT_EQ(banners(), 1);
    }
}

// The title is the error's own description and the message depends on which error it is. Without
// an error there is still a title, a general one.
TEST(StandardAlerts, ErrorAlertMessageFollowsTheError) {
    AppHarness h;
    h.launch();
    auto top = CustomAlertManager::topMostViewController();
    ASSERT_NE(top, nullptr);
    platform::services::ServiceError noFace{"MaskGeneratorError", 1, "No Face Detected"};
    platform::services::ServiceError unsupported{"MaskGeneratorError", 0, "Unsupported Image"};
    auto a = StandardAlerts::showErrorAlertWithError(*top, noFace);
    EXPECT_EQ(a->title(), "No Face Detected");
    EXPECT_EQ(a->message(), "Please select an image with Face");
    EXPECT_EQ(a->overrideUserInterfaceStyle, UserInterfaceStyle::Dark);
    // Each alert is closed and given a second to go away before the next one is presented from the
    // same screen.
    a->chooseAction(a->actions().front());
    h.advance(1);
    auto b = StandardAlerts::showErrorAlertWithError(*top, unsupported);
    EXPECT_EQ(b->message(), "This image can't be processed.");
    b->chooseAction(b->actions().front());
    h.advance(1);
    auto c = StandardAlerts::showErrorAlertWithError(*top, std::nullopt);
    EXPECT_EQ(c->title(), "Something went wrong");
}

// The second action is the one that discards. Inside a navigation stack it pops the editor; on a
// screen presented on its own it must leave the stack behind it untouched.
TEST(StandardAlerts, DiscardPopsOnlyInsideANavigationStack) {
    AppHarness h;
    h.launch();
    auto nav = std::dynamic_pointer_cast<NavigationController>(h.window().rootViewController());
    auto editor = ViewController::create();
    nav->pushViewController(editor, false);
    h.advance(1);
    auto alert = StandardAlerts::showDiscardEditsAlert(*editor);
    alert->chooseAction(alert->actions()[1]);
    h.advance(1);
    EXPECT_NE(nav->topViewController(), editor);

    // Presented rather than pushed, so this controller is not part of the stack although the stack
    // lies beneath it.
    auto loose = ViewController::create();
    nav->topViewController()->presentViewController(loose, false);
    h.advance(1);
    auto again = StandardAlerts::showDiscardEditsAlert(*loose);
    // The depth is read before the choice, so a pop of the screen underneath would show up as one
    // less.
    auto depth = nav->viewControllers().size();
    again->chooseAction(again->actions()[1]);
    h.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), depth);
}

TEST(StandardAlerts, NetworkAlertButtonsWithOrWithoutCallbacks) {
    AppHarness h;
    int retried = 0, cancelled = 0;
    auto alert = StandardAlerts::networkErrorAlert([&] { ++retried; }, [&] { ++cancelled; });
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->title(), "Network Error!");
    EXPECT_EQ(alert->actions()[0]->title(), "Try Again");
    EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
    // The retry is the cancel-styled button and the cancel the destructive one.
    EXPECT_EQ(alert->actions()[0]->style(), AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->style(), AlertActionStyle::Destructive);
    // The actions are performed directly, without presenting the alert, so no app launch is
    // needed.
    alert->actions()[0]->perform();
    alert->actions()[1]->perform();
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(cancelled, 1);
    // Calling an empty std::function throws std::bad_function_call, so the buttons have to check
    // for a callback before they use it.
    auto bare = StandardAlerts::networkErrorAlert({}, {});
    bare->actions()[0]->perform();
    bare->actions()[1]->perform();
}

// Walks the overlay through its states in order: loading, hidden, no internet, and the false
// launch screen. The steps build on one another, since the no-internet state has to undo both the
// hiding and the running spinner.
TEST(ShopInternetCheckerView, StatesSwitchContainersAndTheBallPulse) {
    AppHarness h;
    auto overlay = ShopInternetCheckerView::create({0, 0, 320, 480});
    // The overlay exposes its subviews as weak pointers. They stay valid here because the local
    // overlay keeps the view tree alive.
    auto loading = overlay->viewLoading.lock();
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorAnimationView>(
        loading->viewWithTag(ShopInternetCheckerView::kActivityIndicatorTag));
    ASSERT_NE(spinner, nullptr) << "the loading animation is the ball pulse";
    EXPECT_EQ(spinner->type, ActivityIndicatorAnimationView::Type::BallPulse);
    EXPECT_EQ(spinner->color, Color(0, 0, 0, 0.2));
    EXPECT_EQ(spinner->frame(), loading->bounds());
    EXPECT_EQ(spinner->autoresizingMask, FlexibleWidth | FlexibleHeight);
    overlay->showLoadingView();
    EXPECT_TRUE(spinner->isAnimating());
    // The balls pulse one after another: the first is at its smallest while the last has only
    // begun to shrink, and a pulse later the same again.
    for (int pulse = 0; pulse < 2; ++pulse) {
        // The first ball is smallest at 0.12 + 0.225 = 0.345 s. One period of 0.75 s later, at
        // 1.095 s, the picture must be the same, which shows that the pulse repeats without
        // drifting.
        platform::foundation::RunLoop::main().advance(pulse == 0 ? 0.12 + 0.225 : 0.75);
        EXPECT_NEAR(spinner->ballScale(0), 0.3, 0.01);
        EXPECT_LT(spinner->ballScale(1), spinner->ballScale(2));
        EXPECT_GT(spinner->ballScale(2), 0.6);
    }
    // Drawn: dark balls in the middle of the holder, nothing at its corner.
    auto shot = platform::ui::ViewRenderer::snapshot(*loading, 1);
    ASSERT_TRUE(shot);
    // Index 3 is alpha. The balls are black at 0.2 alpha, so the test asks only for some coverage
    // and not for an opaque pixel.
    EXPECT_GT(shot->pixelAt(shot->pixelWidth() / 2, shot->pixelHeight() / 2)[3], 0);
    EXPECT_EQ(shot->pixelAt(0, 0)[3], 0);
    EXPECT_EQ(overlay->viewNoInternetContainer.lock()->alpha(), 0);
    overlay->hideView();
    EXPECT_EQ(overlay->alpha(), 0);
    overlay->showNoInternetAlert();
    // hideView set the whole overlay to alpha 0. Showing the alert must raise the overlay again as
    // well as its container, or the message would stay invisible.
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_EQ(overlay->viewLoadingContainer.lock()->alpha(), 0);
    EXPECT_EQ(overlay->viewNoInternetContainer.lock()->alpha(), 1);
    // The spinner stops and hides when its container is no longer shown, so it does not go on
    // animating unseen.
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    overlay->enableFalseLaunchScreen(true);
    EXPECT_FALSE(overlay->viewFalseLaunchScreen.lock()->isHidden());
}

// A screen that takes part in zoom transitions. It hands out the same property whether it is left
// or entered, and logs the hooks by name so that both their order and their absence can be
// checked.
class ZoomScreen : public ViewController, public ProjectTransitioningProtocol {
public:
    std::shared_ptr<TransitioningProperty> property;
    std::vector<std::string> hooks;
    std::shared_ptr<TransitioningProperty> getToTransitionView() override { return property; }
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override { return property; }
    void actionBeforeFromTransition() override { hooks.push_back("beforeFrom"); }
    void actionAfterFromTransition() override { hooks.push_back("afterFrom"); }
    void actionBeforeToTransition() override { hooks.push_back("beforeTo"); }
    void actionAfterToTransition() override { hooks.push_back("afterTo"); }
};

// Both screens must end with identity transforms, or the one that stays would be drawn shifted
// after the gesture is given up.
TEST(PushPopAnimator, ACancelledPopLeavesIdentityTransformsAndDoesNotComplete) {
    AppHarness h;
    auto container = View::create({0, 0, 320, 480});
    auto from = ViewController::create();
    auto to = ViewController::create();
    // Starts as true, so a false afterwards can only come from the callback.
    bool completed = true;
    int calls = 0;
    TransitionContext context(container, from, to, true, [&](bool done) {
        completed = done;
        ++calls;
    });
    // Set before the animation starts, as the animator is handed a context that is already
    // interactive.
    context.setInteractive(true);
    PushPopAnimator animator;
    animator.operation = NavigationOperation::Pop;
    animator.animateTransition(context);
    // A pop brings the arriving screen in from the left.
    EXPECT_EQ(to->view()->presentation().transform, AffineTransform::translation(-(320 + 16), 0));
    context.cancelInteractiveTransition();
    h.advance(0.6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(from->view()->transform(), AffineTransform::identity());
    EXPECT_EQ(to->view()->transform(), AffineTransform::identity());
}

// Nothing moves here: the two seconds only delay completion, sampled at 1.9 s and 2.1 s.
TEST(EmptyAnimator, ShowsTheArrivingScreenAtOnceAndCompletesAfterTwoSeconds) {
    for (bool presenting : {true, false}) {
        SCOPED_TRACE(presenting);
        AppHarness h;
        auto container = View::create({0, 0, 320, 480});
        auto from = ViewController::create();
        auto to = ViewController::create();
        int calls = 0;
        bool completed = false;
        TransitionContext context(container, from, to, true, [&](bool done) {
            completed = done;
            ++calls;
        });
        EmptyAnimator animator;
        animator.isPresenting = presenting;
        EXPECT_EQ(animator.transitionDuration(&context), 2.0);
        animator.animateTransition(context);
        // The arriving view is there at once; leaving, the departing one stays in front of it.
        const auto& subs = container->subviews();
        // When presenting, the container holds the arriving view alone. When dismissing it holds
        // both, the arriving view first and so at the back. The assertion also guards front() and
        // back().
        ASSERT_EQ(subs.size(), presenting ? 1u : 2u);
        EXPECT_EQ(subs.front(), to->view());
        if (!presenting) {
            EXPECT_EQ(subs.back(), from->view());
        }
        h.advance(1.9);
        EXPECT_EQ(calls, 0);
        h.advance(0.2);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(completed);
    }
}

// A zoom needs both screens to implement the protocol. The first block follows a full zoom from
// start to clean-up; the second shows that one plain controller is enough to skip it.
TEST(InvertedPushPopAnimator, ZoomsBetweenScreensThatTakePartAndSkipsOthers) {
    AppHarness h;
    auto container = View::create({0, 0, 320, 480});
    auto picture = platform::graphics::Image::blank(10, 10);
    {
        auto from = make<ZoomScreen>();
        auto to = make<ZoomScreen>();
        auto target = View::create({50, 50, 100, 100});
        target->setCornerRadius(12);
        from->property = TransitioningProperty::create(picture, {0, 0, 40, 40});
        // Only the arriving side names a target view. The zoom takes its corner radius from it and
        // stands in for it on the way.
        to->property = TransitioningProperty::create(picture, {50, 50, 100, 100}, target);
        bool done = false;
        TransitionContext context(container, from, to, true, [&](bool ok) { done = ok; });
        InvertedPushPopAnimator animator;
        animator.animateTransition(context);
        auto zoom = container->viewWithIdentifier(InvertedPushPopAnimator::kZoomViewIdentifier);
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->cornerRadius(), 12); // animating towards the target's look
        // The target is hidden while the zoom view travels, so the picture does not appear twice.
        // It has to be shown again at the end.
        EXPECT_TRUE(target->isHidden());
        h.advance(0.6);
        EXPECT_TRUE(done);
        EXPECT_EQ(container->viewWithIdentifier(InvertedPushPopAnimator::kZoomViewIdentifier), nullptr);
        EXPECT_FALSE(target->isHidden());
        // The departing screen is told before and after, the arriving one only before.
        EXPECT_EQ(from->hooks, (std::vector<std::string>{"beforeFrom", "afterFrom"}));
        EXPECT_EQ(to->hooks, (std::vector<std::string>{"beforeTo"}));
    }
    {
        auto from = ViewController::create();
        auto to = make<ZoomScreen>();
        to->property = TransitioningProperty::create(picture, {0, 0, 10, 10});
        bool done = false;
        TransitionContext context(container, from, to, true, [&](bool ok) { done = ok; });
        InvertedPushPopAnimator animator;
        animator.animateTransition(context);
        // No time has passed: completion is called from within animateTransition, so a navigation
        // is not left waiting for an animation that will not run.
        EXPECT_TRUE(done); // at once
        EXPECT_EQ(container->viewWithIdentifier(InvertedPushPopAnimator::kZoomViewIdentifier), nullptr);
        // The arriving screen could take part, but its hooks stay silent when the other one
        // cannot.
        EXPECT_TRUE(to->hooks.empty());
    }
}

} // namespace
} // namespace tintora
