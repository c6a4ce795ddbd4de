/*
 * Drives navigation stacks, modals, alerts, storyboards, scroll views and overlays on a virtual
 * clock and checks what they report. Test screens append their appearance calls to one log held by
 * the fixture, so a test can compare the exact order of calls across several screens. Animations
 * and deferred callbacks move on when a test advances the run loop, which is why many checks come
 * in pairs, before and after a step. Touches are injected into the fixture's window in window
 * coordinates and take the same clock. Static state such as the run loop, the device profile and
 * the scene registry is put back between tests.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TopBannerView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::foundation::RunLoop;
namespace flog = platform::foundation::log;

namespace {

using Log = std::vector<std::string>;

// Several screens share one log through a borrowed pointer, which is what makes the order between
// a leaving and an arriving screen visible as a single list of strings.
class TestScreen : public ViewController {
public:
    TestScreen(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log->push_back(m_name + " load"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + " willAppear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + " didAppear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + " willDisappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + " didDisappear"); }
    std::string m_name;
    Log* m_log;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop is shared by the tests of the process, so work left by an earlier one is
        // dropped before the clock becomes virtual.
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock();
        // The profile is static state and decides which storyboard scene is picked, so each test
        // starts from the phone.
        DeviceProfile::setCurrent(DeviceProfile::phone());
        // Expected frames further down rest on this size: a sheet's bottom edge, for example, is
        // compared with the window's height.
        window = Window::create(Rect(0, 0, 375, 667));
    }
    void TearDown() override { RunLoop::main().reset(); }
    std::shared_ptr<TestScreen> screen(const std::string& name) { return make<TestScreen>(name, &log); }
    std::shared_ptr<NavigationController> showNav(const std::shared_ptr<ViewController>& root) {
        auto nav = NavigationController::create(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // The root's own load and appearance calls end here, so a list expected by a test starts
        // with the first thing the test does after this call.
        log.clear();
        return nav;
    }
    // Sends both phases at one point with the same touch id, then advances 0.01 s. That is enough
    // for work already due, yet too short for an alert's dismissal to finish, which the alert test
    // relies on.
    void tap(Point p) {
        window->injectTouch(1, TouchPhase::Began, p);
        window->injectTouch(1, TouchPhase::Ended, p);
        RunLoop::main().advance(0.01);
    }
    WindowPtr window;
    Log log;
};

} // namespace

TEST_F(ControllerTest, PushAndPopRunTheAppearanceCallsInOrder) {
    auto a = screen("A"), b = screen("B");
    auto nav = showNav(a);
    EXPECT_TRUE(a->isVisible());
    // B's view is loaded first because the transition needs it. The two "will" calls follow at
    // once, while both "did" calls wait until the animation has ended.
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(log, (Log{"B load", "A willDisappear", "B willAppear"}));
    EXPECT_TRUE(nav->isTransitioning());
    // The extra 0.05 s carries the clock past the end of the animation, so the check does not sit
    // on the exact boundary.
    RunLoop::main().advance(NavigationController::kTransitionDuration + 0.05);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(log, (Log{"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(b->view()->frame(), nav->view()->bounds());
    // A stays on the stack, but its view leaves the tree once B covers it.
    EXPECT_FALSE(a->view()->superview());

    log.clear();
    // Without animation the whole sequence runs inside the call: four log entries are there
    // although the clock has not moved.
    auto popped = nav->popViewController(false);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(log, (Log{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewController(true), nullptr); // never pops the root
}

TEST_F(ControllerTest, SetViewControllersReplacesTheTopWithOneTransition) {
    auto a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    auto nav = showNav(a);
    // B enters the stack beneath C without being shown, so it takes part in no appearance call and
    // its view is not loaded.
    nav->setViewControllers({a, b, c}, false);
    log.clear();
    // Replace the top screen (what a replacing push does): A, B, D.
    auto stack = nav->viewControllers();
    stack.pop_back();
    stack.push_back(d);
    // The old and new stacks share A and B and differ at the top, so the controller runs one
    // transition from C to D.
    nav->setViewControllers(stack, true);
    RunLoop::main().advance(1);
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{a, b, d}));
    EXPECT_EQ(log, (Log{"D load", "C willDisappear", "D willAppear", "C didDisappear", "D didAppear"}));
    EXPECT_EQ(c->parentViewController(), nullptr);

    log.clear();
    // The removed screens come back in stack order, from the bottom up. Just D, the visible one,
    // goes through a disappearance; B leaves without a log entry.
    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, d}));
    EXPECT_EQ(log, (Log{"D willDisappear", "A willAppear", "D didDisappear", "A didAppear"}));
    EXPECT_FALSE(b->isViewLoaded()); // B was never shown
}

namespace {
// Fades nothing step by step: it sets the incoming view transparent, then schedules one block that
// restores it and reports the outcome. The context is captured by pointer, so the transition has
// to keep it alive until completeTransition is called.
struct FadeAnimator : ViewControllerAnimatedTransitioning {
    // Points at the delegate's list, so animator and delegate calls land in one ordered sequence.
    // It has no default and must be set before the first transition.
    std::vector<std::string>* calls;
    bool cancel = false;
    // Matches the delay of the scheduled block below; change the two together.
    double transitionDuration(TransitionContext*) override { return 0.5; }
    void animateTransition(TransitionContext& ctx) override {
        calls->push_back("animate");
        auto to = ctx.viewForKey(TransitionKey::To);
        // Placing the incoming view in the container is the animator's job here.
        ctx.containerView()->addSubview(to);
        to->setAlpha(0);
        TransitionContext* c = &ctx;
        // The flag is copied when the animation starts, so changing it midway does not affect the
        // running transition.
        bool cancelIt = cancel;
        RunLoop::main().schedule(0.5, [c, to, cancelIt] {
            to->setAlpha(1);
            // Cancelling has to come before completion, because the next line reads
            // transitionWasCancelled to tell the controller whether to keep the new screen.
            if (cancelIt) c->cancelInteractiveTransition();
            c->completeTransition(!c->transitionWasCancelled());
        });
    }
    void animationEnded(bool completed) override { calls->push_back(completed ? "ended" : "cancelled"); }
};
// Supplies the animator for pushes and pops alike and records which operation was asked for. A
// shown screen adds "didShow", so a missing entry reveals a transition that did not go through.
struct NavDelegate : NavigationControllerDelegate {
    std::shared_ptr<FadeAnimator> animator;
    std::vector<std::string> calls;
    std::shared_ptr<ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(NavigationController*, NavigationOperation op,
                                                        const ViewControllerPtr&,
                                                        const ViewControllerPtr&) override {
        calls.push_back(op == NavigationOperation::Push ? "push" : "pop");
        return animator;
    }
    void navigationControllerDidShowViewController(NavigationController*, const ViewControllerPtr&,
                                                   bool) override {
        calls.push_back("didShow");
    }
};
} // namespace

TEST_F(ControllerTest, CustomAnimatorRunsOnTheClockAndMayCancel) {
    auto a = screen("A"), b = screen("B");
    auto nav = showNav(a);
    auto del = std::make_shared<NavDelegate>();
    del->animator = std::make_shared<FadeAnimator>();
    del->animator->calls = &del->calls;
    nav->delegate = del;
    nav->pushViewController(b, true);
    // At 0.4 s the block due at 0.5 s has not run; the next step reaches 0.6 s and passes it.
    RunLoop::main().advance(0.4);
    EXPECT_TRUE(nav->isTransitioning());
    RunLoop::main().advance(0.2);
    EXPECT_FALSE(nav->isTransitioning());
    // The animator hears of the end before the delegate is told that the screen is showing.
    EXPECT_EQ(del->calls, (std::vector<std::string>{"push", "animate", "ended", "didShow"}));
    EXPECT_TRUE(b->isVisible());

    // A cancelled pop leaves B on top and visible.
    del->calls.clear();
    // The animator now reports failure at 0.5 s. The pop must be undone: no "didShow" arrives, and
    // B keeps both its parent and its place in the tree.
    del->animator->cancel = true;
    log.clear();
    nav->popViewController(true);
    RunLoop::main().advance(1);
    EXPECT_EQ(del->calls, (std::vector<std::string>{"pop", "animate", "cancelled"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(b->parentViewController(), nav.get());
    // B's view must sit directly in the navigation view again, not in a container left over from
    // the transition.
    EXPECT_EQ(b->view()->superview(), nav->view().get());
    EXPECT_FALSE(a->view()->superview());
}

// A screen that was popped or dismissed with an animation is freed, views and all, once
// its caller lets go: nothing in the transitions keeps it.
TEST_F(ControllerTest, APoppedOrDismissedScreenIsFreedWithItsViews) {
    auto a = screen("A");
    auto nav = showNav(a);
    // Weak pointers observe the screens and their views without keeping them alive, so expiry
    // shows that the last owner is gone.
    std::weak_ptr<ViewController> pushed, presented;
    std::weak_ptr<View> pushedView, presentedView;
    {
        // B and M live in an inner scope so that the test's own references end while M's dismissal
        // is still running. From then on the transition is what may hold M, until it finishes.
        auto b = screen("B");
        nav->pushViewController(b, true);
        RunLoop::main().advance(NavigationController::kTransitionDuration + 0.05);
        pushed = b;
        pushedView = b->view();
        // The returned pointer is dropped at once; holding it would keep B alive and defeat the
        // check.
        nav->popViewController(true);
        auto m = screen("M");
        a->presentViewController(m, true);
        RunLoop::main().advance(ViewController::kModalTransitionDuration + 0.05);
        presented = m;
        presentedView = m->view();
        m->dismissViewController(true);
    }
    RunLoop::main().advance(1);
    EXPECT_TRUE(pushed.expired());
    EXPECT_TRUE(pushedView.expired());
    EXPECT_TRUE(presented.expired());
    EXPECT_TRUE(presentedView.expired());
}

TEST_F(ControllerTest, ModalPresentationAndDismissal) {
    auto a = screen("A"), m = screen("M");
    auto nav = showNav(a);
    bool presented = false, dismissed = false;
    // A asks for the presentation, but the navigation controller that contains it becomes the
    // presenter, as the next checks show.
    a->presentViewController(m, true, [&] { presented = true; });
    EXPECT_EQ(nav->presentedViewController(), m);
    EXPECT_EQ(m->presentingViewController(), nav.get());
    EXPECT_EQ(nav->visibleViewController(), m);
    // The completion belongs to the end of the animation, not to the call that starts it.
    EXPECT_FALSE(presented);
    RunLoop::main().advance(ViewController::kModalTransitionDuration + 0.05);
    EXPECT_TRUE(presented);
    EXPECT_EQ(m->view()->frame(), window->bounds());
    // A modal ends in a different order from a push: the arriving screen's didAppear comes before
    // the presenter's didDisappear.
    EXPECT_EQ(log, (Log{"M load", "A willDisappear", "M willAppear", "M didAppear", "A didDisappear"}));

    // A second presentation while one shows is refused.
    auto other = screen("O");
    // The refusal shows in the return links: the rejected screen gets no presenter, and M stays in
    // place.
    nav->presentViewController(other, false);
    EXPECT_EQ(other->presentingViewController(), nullptr);

    log.clear();
    m->dismissViewController(true, [&] { dismissed = true; });
    RunLoop::main().advance(1);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(m->view()->superview());
    // On the way back the order turns again: M has fully disappeared before A is told that it
    // appeared.
    EXPECT_EQ(log, (Log{"M willDisappear", "A willAppear", "M didDisappear", "A didAppear"}));
}

TEST_F(ControllerTest, OverFullScreenKeepsThePresenterVisible) {
    auto a = screen("A"), m = screen("M");
    auto nav = showNav(a);
    // The style is set before presenting because it decides whether the screen below is taken
    // away. Here it stays, so A has no entry in the log.
    m->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
    nav->presentViewController(m, false);
    // Advancing by zero runs what is already due without moving the clock; the unanimated
    // presentation is checked after such a turn.
    RunLoop::main().advance(0);
    EXPECT_EQ(log, (Log{"M load", "M willAppear", "M didAppear"}));
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ControllerTest, AlertActionHandlerRunsAfterTheTapDismissesTheAlert) {
    auto a = screen("A");
    auto nav = showNav(a);
    std::vector<std::string> chosen;
    auto alert = AlertController::create("Discard changes?", "Your edits will be lost.");
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel,
                                         [&](AlertAction& x) { chosen.push_back(x.title()); }));
    alert->addAction(AlertAction::create("Discard", AlertActionStyle::Destructive,
                                         [&](AlertAction& x) { chosen.push_back(x.title()); }));
    alert->addAction(AlertAction::create("Another cancel", AlertActionStyle::Cancel)); // refused
    // Of the three actions added, the second one with the Cancel style is not taken, which leaves
    // two.
    EXPECT_EQ(alert->actions().size(), 2u);
    a->presentViewController(alert, true);
    RunLoop::main().advance(0.5);
    // Button frames must be final before a point is converted from them, otherwise the tap could
    // land elsewhere.
    window->layoutIfNeededRecursive();

    // Scripts find the button by its title.
    ViewPtr button;
    // Walks the alert's view tree with an explicit stack: take a view, test it, push its subviews.
    std::vector<ViewPtr> stack{alert->view()};
    while (!stack.empty()) {
        auto v = stack.back();
        stack.pop_back();
        // The cast matters as much as the text, since another kind of view may show the same word
        // and would not react to a tap as the button does.
        if (std::dynamic_pointer_cast<Button>(v) && v->displayedText() == "Discard") button = v;
        for (auto& s : v->subviews())
            stack.push_back(s);
    }
    ASSERT_TRUE(button);
    // A null target converts to window coordinates, the space in which touches are injected.
    Point center = button->convertPointTo({button->bounds().midX(), button->bounds().midY()}, nullptr);
    tap(center);
    EXPECT_TRUE(chosen.empty()); // not before the alert has gone
    RunLoop::main().advance(0.5);
    // One entry proves that a single handler ran, and that it was the tapped button's.
    EXPECT_EQ(chosen, std::vector<std::string>{"Discard"});
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

// Relative luminance (0 black .. 1 white) of the brightest and of the darkest pixel in an area.
struct LuminanceRange {
    // Both extremes start at the opposite end, so the first pixel read replaces them. An area
    // without pixels leaves them at 1 and 0.
    double darkest = 1, brightest = 0;
    bool reddish = false; // some pixel clearly red (a destructive button's text)
};
// The area is given in points and scaled to pixels: at scale 2, x from 10 to 20 reads pixels 20 to
// 39. It must lie within the image, because the loops do not clip it.
LuminanceRange luminanceIn(const platform::graphics::ImagePtr& img, const Rect& area) {
    LuminanceRange range;
    const double s = img->scale();
    for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y)
        for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x) {
            const std::uint8_t* p = img->pixelAt(x, y); // BGRA
            // The weights add up to 1, so white gives 1, black 0, and pure red 0.2126.
            double l = (0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2]) / 255;
            range.darkest = std::min(range.darkest, l);
            range.brightest = std::max(range.brightest, l);
            // Red must be strong while green and blue stay low. White and light grey fail on the
            // green limit, so light text does not count as red.
            if (p[2] > 200 && p[1] < 120 && p[0] < 120) range.reddish = true;
        }
    return range;
}

// Renders the window and measures pixels instead of asking views for their colours, so the test
// sees what ends up on screen, including whatever shines through the card.
TEST_F(ControllerTest, AlertDrawsInTheInterfaceStyleItIsGiven) {
    // The colours are applied when the alert is made, and again only when its style changes:
    // a style given once the alert is up still takes at its next layout.
    const struct {
        UserInterfaceStyle style;
        bool givenOnceShown;
    } cases[] = {{UserInterfaceStyle::Unspecified, false},
                 {UserInterfaceStyle::Dark, false},
                 {UserInterfaceStyle::Dark, true}};
    for (const auto& c : cases) {
        // An unspecified style is expected to draw as light.
        const bool dark = c.style == UserInterfaceStyle::Dark;
        SCOPED_TRACE(std::string(dark ? "dark" : "light") + (c.givenOnceShown ? ", given once shown" : ""));
        auto a = screen("A");
        showNav(a);
        a->view()->setBackgroundColor(Color::white()); // a bright screen below
        auto alert = AlertController::create("Storage Full", "There is no room left for a new project.");
        // Set before the actions are added and before the alert is shown, so the first drawing
        // already uses it.
        if (!c.givenOnceShown) alert->overrideUserInterfaceStyle = c.style;
        alert->addAction(AlertAction::create("Keep", AlertActionStyle::Cancel));
        alert->addAction(AlertAction::create("Delete", AlertActionStyle::Destructive));
        a->presentViewController(alert, false);
        RunLoop::main().advance(0.5);
        if (c.givenOnceShown) {
            alert->overrideUserInterfaceStyle = c.style;
            // The new style is taken up during layout, so a layout pass is requested and the clock
            // advanced before the image is made.
            alert->view()->setNeedsLayout();
            RunLoop::main().advance(0.5);
        }
        auto img = window->renderImage();
        ASSERT_TRUE(img);

        // The card: the area between its top edge and the title.
        ViewPtr title, destructive;
        std::vector<ViewPtr> stack{alert->view()};
        while (!stack.empty()) {
            auto v = stack.back();
            stack.pop_back();
            if (v->displayedText() == "Storage Full") title = v;
            if (std::dynamic_pointer_cast<Button>(v) && v->displayedText() == "Delete") destructive = v;
            for (auto& sv : v->subviews())
                stack.push_back(sv);
        }
        ASSERT_TRUE(title && destructive);
        Rect titleArea = title->convertRectTo(title->bounds(), nullptr);
        // A strip 40 wide and 6 high, centred above the title. It runs from 10 to 4 points above
        // the title's top edge, so it holds card and no letters.
        Rect panel(titleArea.midX() - 20, titleArea.minY() - 10, 40, 6);
        LuminanceRange card = luminanceIn(img, panel), text = luminanceIn(img, titleArea),
                       button = luminanceIn(img, destructive->convertRectTo(destructive->bounds(), nullptr));
        if (dark) {
            // Testing the brightest pixel bounds the whole strip: if that one is below 0.2, so are
            // the others. The light case does the same with the darkest.
            EXPECT_LT(card.brightest, 0.2) << "a dark panel";
            // In the title area the two extremes are different things: the letters give the
            // brightest pixel and the panel behind them the darkest.
            EXPECT_GT(text.brightest, 0.85) << "light title text";
            EXPECT_LT(text.darkest, 0.2);
        } else {
            EXPECT_GT(card.darkest, 0.9) << "a light panel";
            EXPECT_LT(text.darkest, 0.15) << "dark title text";
        }
        EXPECT_TRUE(button.reddish) << "the destructive action stays red";
        // The window is used again by the next case, so the alert is taken down before another
        // root is set.
        alert->dismissViewController(false);
        RunLoop::main().advance(0.5);
    }
}

TEST_F(ControllerTest, StoryboardInstantiatesScenesAndReportsMissingOnes) {
    // Scenes are registered in static storage, so the registry is emptied at both ends to keep
    // other tests' scenes out and these from leaking.
    Storyboard::removeAll();
    Storyboard::registerScene("Main", "HomeVC", [] { return ViewController::create(); });
    // Registered beside the plain scene under the same base name; it is picked when the current
    // profile is a pad, and callers still ask for "HomeVC".
    Storyboard::registerScene("Main", "HomeVC~ipad", [] {
        auto vc = ViewController::create();
        vc->setTitle("pad");
        return vc;
    });
    Storyboard::setInitialScene("Main", "HomeVC");
    std::vector<std::string> errors;
    // The sink writes into a local vector by reference, so it has to be removed again before this
    // function returns.
    flog::setSink([&](flog::Level l, const std::string& m) {
        if (l == flog::Level::Error) errors.push_back(m);
    });
    EXPECT_EQ(Storyboard::storyboardWithName("Nope"), nullptr);
    auto sb = Storyboard::storyboardWithName("Main");
    ASSERT_TRUE(sb);
    EXPECT_EQ(sb->instantiateViewControllerWithIdentifier("Missing"), nullptr);
    auto home = sb->instantiateInitialViewController();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->storyboardIdentifier, "HomeVC");
    // The empty title shows that the phone got the plain scene.
    EXPECT_EQ(home->title(), "");
    DeviceProfile::setCurrent(DeviceProfile::pad());
    // The same storyboard object gives another scene after the switch, so the profile is read at
    // each lookup and not stored when the storyboard is opened.
    EXPECT_EQ(sb->instantiateViewControllerWithIdentifier("HomeVC")->title(), "pad");
    DeviceProfile::setCurrent(DeviceProfile::phone());
    flog::setSink({});
    // One error for the unknown storyboard and one for the unknown scene; the successful lookups
    // add none.
    EXPECT_EQ(errors.size(), 2u);
    Storyboard::removeAll();
}

TEST_F(ControllerTest, ScrollViewClampsFlicksAndSnapsToPages) {
    window->makeKeyAndVisible();
    auto sv = ScrollView::create(Rect(0, 0, 300, 400));
    // With a view 300 wide and content 1200 wide, the largest horizontal offset is 1200 - 300 =
    // 900.
    sv->setContentSize({1200, 400});
    window->addSubview(sv);
    // The finger's speed follows from distance, steps and dt: 100 points in 10 steps of 0.1 s is
    // slow, 280 points in 4 steps of 0.01 s is a hard flick. The clock moves before each touch, so
    // the samples carry different times.
    auto drag = [&](double fromX, double toX, int steps, double dt, bool hold = false) {
        window->injectTouch(1, TouchPhase::Began, {fromX, 200});
        for (int i = 1; i <= steps; ++i) {
            RunLoop::main().advance(dt);
            // Evenly spaced points: from 250 to 150 in 10 steps, the first move goes to 240 and
            // the last to 150.
            window->injectTouch(1, TouchPhase::Moved, {fromX + (toX - fromX) * i / steps, 200});
        }
        if (hold) { // the finger rests before it lifts: no flick
            RunLoop::main().advance(0.3);
            // Repeating the same position after the pause gives the view a recent sample without
            // movement.
            window->injectTouch(1, TouchPhase::Moved, {toX, 200});
        }
        RunLoop::main().advance(dt);
        window->injectTouch(1, TouchPhase::Ended, {toX, 200});
    };
    // A drag that rests before the lift moves the content by the finger's travel and stays.
    drag(250, 150, 10, 0.1, true);
    // Three seconds are ample for any slowing down or springing back to finish before the offset
    // is read.
    RunLoop::main().advance(3);
    EXPECT_NEAR(sv->contentOffset().x, 100, 1.0);
    EXPECT_EQ(sv->contentOffset().y, 0); // content as tall as the view: no vertical scrolling
    // A fast flick far past the end comes to rest at the last offset.
    drag(290, 10, 4, 0.01);
    RunLoop::main().advance(3);
    EXPECT_EQ(sv->contentOffset().x, 900);
    // Dragging past the start rubber-bands and springs back.
    sv->setContentOffset({0, 0});
    window->injectTouch(1, TouchPhase::Began, {50, 200});
    RunLoop::main().advance(0.1);
    // The finger goes 100 points right from offset 0. Without resistance the offset would be -100;
    // the band keeps it between that and 0.
    window->injectTouch(1, TouchPhase::Moved, {150, 200});
    EXPECT_LT(sv->contentOffset().x, 0);
    EXPECT_GT(sv->contentOffset().x, -100);
    RunLoop::main().advance(0.5);
    window->injectTouch(1, TouchPhase::Ended, {150, 200});
    RunLoop::main().advance(3);
    EXPECT_EQ(sv->contentOffset().x, 0);

    // Paging: a short resting drag falls back, a quick short flick goes to the next page.
    sv->pagingEnabled = true;
    sv->setContentOffset({0, 0});
    // 100 of 300 points is a third of a page, below half, and without speed the view returns to
    // page 0.
    drag(250, 150, 10, 0.1, true);
    RunLoop::main().advance(3);
    EXPECT_EQ(sv->contentOffset().x, 0);
    // Just 50 points, less than the drag that fell back, but made within 0.03 s: here speed
    // decides, and the view settles one page width on, at 300.
    drag(250, 200, 3, 0.01);
    RunLoop::main().advance(3);
    EXPECT_EQ(sv->contentOffset().x, 300);
}

namespace {
// Names the view to be scaled and counts zoom callbacks. The content must be set before the first
// zoom, since the scroll view asks for it.
struct Zoomer : ScrollViewDelegate {
    ViewPtr content;
    int zooms = 0;
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView*) override { return content; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};
} // namespace

TEST_F(ControllerTest, ScrollViewZoomStaysWithinItsLimits) {
    auto sv = ScrollView::create(Rect(0, 0, 200, 200));
    auto z = std::make_shared<Zoomer>();
    z->content = View::create(Rect(0, 0, 200, 200));
    sv->addSubview(z->content);
    sv->setContentSize({200, 200});
    sv->setDelegate(z);
    sv->minimumZoomScale = 1;
    sv->maximumZoomScale = 4;
    // 10 is clamped to the maximum of 4, so the content of 200 by 200 and its frame grow to 800 by
    // 800.
    sv->setZoomScale(10);
    EXPECT_EQ(sv->zoomScale(), 4);
    EXPECT_EQ(sv->contentSize(), Size(800, 800));
    EXPECT_EQ(z->content->frame(), Rect(0, 0, 800, 800));
    // The scale is the one at which the rectangle fills the view: 200 / 100 = 2. It replaces the
    // current 4 and is not multiplied by it.
    sv->zoomToRect(Rect(0, 0, 100, 100), false);
    EXPECT_EQ(sv->zoomScale(), 2);
    EXPECT_EQ(sv->contentOffset(), Point(0, 0));
    // One callback for setting the scale and one for zooming to the rectangle.
    EXPECT_EQ(z->zooms, 2);
}

namespace {
// Centres the content while it is smaller than the scroll view, as the effect editors do.
struct CentringZoomer : Zoomer {
    void scrollViewDidZoom(ScrollView* sv) override {
        // Keeps the base class's count going before the insets are worked out.
        Zoomer::scrollViewDidZoom(sv);
        const Rect f = content->frame();
        // Half of the free space goes on either side, and none when the content is larger. At
        // scale 0.5 the test below has content of 200 by 100 in a view of 200 by 400: h = 0, v =
        // (400 - 100) / 2 = 150.
        const double h = std::max(0.0, (sv->bounds().width() - f.width()) / 2);
        const double v = std::max(0.0, (sv->bounds().height() - f.height()) / 2);
        sv->setContentInset({v, h, v, h});
    }
};
} // namespace

// A pinch out to 4x at the centre and back by a quarter leaves the content centred again.
TEST_F(ControllerTest, ScrollViewZoomedBackOutKeepsTheCentringInsets) {
    window->makeKeyAndVisible();
    auto sv = ScrollView::create(Rect(0, 0, 200, 400));
    window->addSubview(sv);
    auto z = std::make_shared<CentringZoomer>();
    z->content = View::create(Rect(0, 0, 400, 200));
    sv->addSubview(z->content);
    sv->setDelegate(z);
    sv->minimumZoomScale = 0.5;
    sv->maximumZoomScale = 6;
    sv->setZoomScale(0.5);
    // Starting at the negative insets puts the content in the middle, the same position the final
    // checks expect.
    sv->setContentOffset({-sv->contentInset().left, -sv->contentInset().top});
    ASSERT_EQ(sv->contentInset(), (EdgeInsets{150, 0, 150, 0}));
    // Two fingers lie on a horizontal line, equally far from the centre (100, 200), so the
    // midpoint stays still and the gesture changes scale without panning. The ratio of the radii
    // is the zoom factor.
    auto pinch = [&](double fromRadius, double toRadius) {
        const Point c{100, 200};
        auto at = [&](double r, int sign) { return Point{c.x + sign * r, c.y}; };
        window->injectTouches(
            {{1, TouchPhase::Began, at(fromRadius, 1)}, {2, TouchPhase::Began, at(fromRadius, -1)}});
        for (int i = 1; i <= 20; ++i) {
            RunLoop::main().advance(0.02);
            const double r = fromRadius + (toRadius - fromRadius) * i / 20;
            // Both fingers go in one injection, so no half-moved pair shifts the midpoint.
            window->injectTouches({{1, TouchPhase::Moved, at(r, 1)}, {2, TouchPhase::Moved, at(r, -1)}});
        }
        window->injectTouches(
            {{1, TouchPhase::Ended, at(toRadius, 1)}, {2, TouchPhase::Ended, at(toRadius, -1)}});
        RunLoop::main().advance(1);
    };
    // 80 / 20 = 4, and 0.5 times 4 is 2. The content is then 800 by 400, fills the view both ways,
    // and the insets drop to zero.
    pinch(20, 80);
    EXPECT_NEAR(sv->zoomScale(), 2, 0.05);
    // A quarter of 2 is 0.5, which is also the minimum scale. The insets have to grow back from
    // zero while the offset follows them.
    pinch(80, 20);
    EXPECT_NEAR(sv->zoomScale(), 0.5, 1e-9);
    EXPECT_EQ(sv->contentInset(), (EdgeInsets{150, 0, 150, 0}));
    // The content sits in the middle: 150 points above and below it.
    EXPECT_NEAR(sv->contentOffset().y, -150, 1e-9);
    EXPECT_NEAR(sv->contentOffset().x, 0, 1e-9);
}

TEST_F(ControllerTest, ProgressOverlayBlocksTouchesUntilHidden) {
    window->makeKeyAndVisible();
    auto button = Button::create(ButtonType::System, Rect(100, 100, 100, 50));
    window->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    auto hud = ProgressHUD::create(window.get(), "Please wait\xE2\x80\xA6");
    window->addSubview(hud);
    hud->showAnimated(true);
    EXPECT_EQ(hud->displayedText(), "Please wait\xE2\x80\xA6");
    // The point is the middle of the button, which lies beneath the overlay in the window; the
    // count shows that the touch did not reach it.
    tap({150, 125});
    EXPECT_EQ(taps, 0);
    // The second argument delays the hiding by 1 s, so the overlay is still there at 0.5 s. At 1.5
    // s both the delay and the animation are over.
    hud->hideAnimated(true, 1.0);
    RunLoop::main().advance(0.5);
    EXPECT_TRUE(hud->superview());
    RunLoop::main().advance(1.0);
    EXPECT_FALSE(hud->superview());
    tap({150, 125});
    EXPECT_EQ(taps, 1);
    // With the overlay gone there is nothing left to hide, and the call says so by returning
    // false.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(window.get(), false));
}

TEST_F(ControllerTest, TopBannerShowsOneAtATimeAndLeaves) {
    auto container = View::create(Rect(0, 0, 375, 667));
    bool gone = false;
    auto banner =
        TopBannerView::show(container.get(), "No Internet Connection", 64, {}, [&] { gone = true; });
    ASSERT_TRUE(banner);
    // The banner starts its own height above the container, just out of sight, and slides down to
    // 0.
    EXPECT_EQ(banner->frame().y(), -64);
    // A null result means that the container already has a banner; the first one carries on
    // undisturbed.
    EXPECT_EQ(TopBannerView::show(container.get(), "again", 64), nullptr);
    RunLoop::main().advance(0.75);
    EXPECT_EQ(banner->frame(), Rect(0, 0, 375, 64));
    // 2.85 s after it was shown, the banner has left by itself, called its closing callback and
    // made room for another.
    RunLoop::main().advance(2.1);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(banner->superview());
    EXPECT_TRUE(TopBannerView::show(container.get(), "again", 64));
}

TEST_F(ControllerTest, ChildControllersAppearWithTheirParentAndChainResponders) {
    auto parent = screen("P"), child = screen("C"), hiddenChild = screen("H");
    parent->addChildViewController(child);
    // The child's view has to be in the parent's tree for appearance calls to be passed on; being
    // in the child list is not enough.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    parent->addChildViewController(hiddenChild); // its view is not in the tree: no appearance calls
    window->setRootViewController(parent);
    log.clear();
    window->makeKeyAndVisible();
    // Both phases run parent first, then child, and the "did" calls start once the "will" calls
    // are through.
    EXPECT_EQ(log, (Log{"P willAppear", "C willAppear", "P didAppear", "C didAppear"}));
    EXPECT_EQ(child->parentViewController(), parent.get());
    // Together these checks trace one chain: child's view, child, parent's view, parent, window.
    EXPECT_EQ(child->view()->nextResponder(), child.get());
    EXPECT_EQ(child->nextResponder(), parent->view().get());
    EXPECT_EQ(parent->nextResponder(), window.get());

    // Removal is announced with a null parent before it is carried out. The other child stays
    // listed although its view was never placed in the tree.
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
    EXPECT_EQ(parent->childViewControllers(), (std::vector<ViewControllerPtr>{hiddenChild}));
    EXPECT_EQ(child->parentViewController(), nullptr);
}

TEST_F(ControllerTest, PushCompletionAndSheetFrames) {
    auto a = screen("A"), b = screen("B"), sheet = screen("S");
    auto nav = showNav(a);
    bool pushed = false;
    nav->pushViewController(b, true, [&] { pushed = true; });
    // Checked at 0.2 s and 0.5 s, so the push must take longer than the first and be done by the
    // second.
    RunLoop::main().advance(0.2);
    EXPECT_FALSE(pushed);
    RunLoop::main().advance(0.3);
    EXPECT_TRUE(pushed);

    sheet->modalPresentationStyle = ModalPresentationStyle::PageSheet;
    b->presentViewController(sheet, false);
    RunLoop::main().advance(0);
    // The sheet spans the full width and reaches the bottom edge, but leaves a gap at the top
    // where the screen below shows.
    Rect f = sheet->view()->frame();
    EXPECT_EQ(f.width(), window->bounds().width());
    EXPECT_GT(f.y(), 0);
    EXPECT_EQ(f.maxY(), window->bounds().height());
    EXPECT_TRUE(b->isVisible()); // a sheet leaves the screen below in place
    EXPECT_EQ(sheet->presentingViewController(), nav.get());
}
