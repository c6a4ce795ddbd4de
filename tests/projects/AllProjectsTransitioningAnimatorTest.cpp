// The gallery zoom transition: hook order, the flying image's start and end, the slide of
// both screens, the home screen's "no flying image" flag, and screens outside the protocol.

#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "ui/ProjectTransitioningProtocol.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TransitionContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tintora::testing {
namespace {

using namespace platform::ui;
using platform::foundation::RunLoop;
using platform::graphics::Color;

// A screen that takes part in the transition with freely settable properties. Each hook writes the
// participant's name and the hook to a log shared by both screens, so the tests can check the
// order across the two of them and not only within one.
class Participant : public ViewController, public ProjectTransitioningProtocol {
public:
    // The log is held by reference and must outlive the participant. The fixture declares log
    // before editor and home, so it is destroyed after them.
    Participant(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override { return from; }
    std::shared_ptr<TransitioningProperty> getToTransitionView() override { return to; }
    void actionBeforeFromTransition() override { m_log.push_back(m_name + ".beforeFrom"); }
    void actionAfterFromTransition() override { m_log.push_back(m_name + ".afterFrom"); }
    void actionBeforeToTransition() override { m_log.push_back(m_name + ".beforeTo"); }
    void actionAfterToTransition() override { m_log.push_back(m_name + ".afterTo"); }

    std::shared_ptr<TransitioningProperty> from = std::make_shared<TransitioningProperty>();
    std::shared_ptr<TransitioningProperty> to = std::make_shared<TransitioningProperty>();
    // The participant never reads this flag itself. The animator reaches it only through the
    // accessors that SetUp installs.
    bool boolDisableTranxAnimation = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class AllProjectsTransitioningAnimatorTest : public ::testing::Test {
protected:
    // The run loop, animation engine, application and device profile are shared by the whole
    // process, so they are reset or set before anything is built. With the virtual clock at 0,
    // time moves only when a test calls advance().
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock(0);
        AnimationEngine::shared().reset();
        Application::shared().resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::phone());
        container = View::create(Rect(0, 0, 375, 667));
        editor = std::make_shared<Participant>("editor", log);
        home = std::make_shared<Participant>("home", log);
        for (auto* vc : {editor.get(), home.get()})
            vc->view()->setFrame(container->bounds());
        // Only the home view starts in the container. The editor's view has to be brought in by
        // the transition, which the push test sees in the subview count.
        container->addSubview(home->view());
        // The detail image on the home screen, with a border to copy.
        thumb = View::create(Rect(24, 300, 90, 90));
        thumb->setCornerRadius(12);
        thumb->setBorderWidth(2);
        thumb->setBorderColor(Color(1, 0, 0, 1));
        home->view()->addSubview(thumb);
        canvas = View::create(Rect(0, 80, 375, 375));
        editor->view()->addSubview(canvas);
        image = platform::graphics::Image::create(4, 4, std::vector<std::uint8_t>(64, 255));
        // The start rectangle of a push is deliberately unlike thumb's own frame, 343 points wide
        // against 90, so a flight that started from the replicated view's frame would be noticed.
        home->from = TransitioningProperty::create(image, Rect(16, 120, 343, 343), canvas);
        // The start of a push takes its corner radius and border from this view, not from the
        // canvas passed above: the push test expects 12 and 2, which only thumb has.
        home->from->viewToReplicate = thumb;
        // No viewToReplicate is set here. The pop still has to end with thumb's radius and border,
        // which it can get from the view passed as the last argument.
        home->to = TransitioningProperty::create(image, Rect(24, 300, 90, 90), thumb);
        editor->from = TransitioningProperty::create(image, Rect(0, 80, 375, 375), canvas);
        editor->to = TransitioningProperty::create(image, Rect(0, 80, 375, 375), canvas);
        // The accessors compare pointers, so the flag reads false for each controller other than
        // home, and writes for others are ignored. Both capture the fixture.
        AllProjectsTransitioningAnimator::setHomeScreenFlagAccess(
            {[this](ViewController* vc) { return vc == home.get() && home->boolDisableTranxAnimation; },
             [this](ViewController* vc, bool on) {
                 if (vc == home.get()) home->boolDisableTranxAnimation = on;
             }});
    }
    void TearDown() override {
        // Empty accessors replace the ones that capture this fixture; left in place, they would
        // point to a destroyed object when a later test runs a transition.
        AllProjectsTransitioningAnimator::setHomeScreenFlagAccess({});
        AnimationEngine::shared().reset();
        RunLoop::main().reset();
    }

    // Starts a transition and returns while it is still in flight; the caller advances the clock
    // to finish it. The context's completion appends its result to completions, so that vector
    // shows both how often and with what outcome transitions ended.
    std::shared_ptr<TransitionContext> run(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                           bool presenting) {
        animator.setIsViewControllerPresenting(presenting);
        auto context = std::make_shared<TransitionContext>(
            container, from, to, true, [this](bool done) { completions.push_back(done); });
        animator.animateTransition(*context);
        // Kept until the test ends, as the navigation controller keeps a transition's context
        // until it completes: the animation's completion still uses it.
        contexts.push_back(context);
        return context;
    }
    std::vector<std::shared_ptr<TransitionContext>> contexts;
    // Finds the flying image by its identifier among the container's direct subviews, and answers
    // null once it has been removed. The static cast relies on that identifier being given to
    // image views only.
    std::shared_ptr<ImageView> flyingImage() const {
        for (const auto& v : container->subviews())
            if (v->accessibilityIdentifier == "transitionImageView")
                return std::static_pointer_cast<ImageView>(v);
        return nullptr;
    }

    AllProjectsTransitioningAnimator animator;
    std::vector<std::string> log;
    std::vector<bool> completions;
    ViewPtr container, thumb, canvas;
    std::shared_ptr<Participant> editor, home;
    platform::graphics::ImagePtr image;
};

TEST_F(AllProjectsTransitioningAnimatorTest, PushFliesTheImageWhileBothScreensSlideAndCallsHooksAroundIt) {
    EXPECT_FALSE(AllProjectsTransitioningAnimator().isViewControllerPresenting);
    EXPECT_DOUBLE_EQ(animator.transitionDuration(nullptr), 0.5);
    auto context = run(home, editor, true);

    // Both "before" hooks have run by the time animateTransition returns, the arriving screen's
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"editor.beforeTo", "home.beforeFrom"}));
    auto flying = flyingImage();
    ASSERT_TRUE(flying);
    EXPECT_EQ(flying->image(), image);
    EXPECT_EQ(flying->contentMode, ContentMode::ScaleAspectFill);
    EXPECT_TRUE(flying->clipsToBounds());
    EXPECT_FALSE(flying->isHidden());
    // The flight starts where the home screen shows the image, with the copied view's look,
    // and sits above the arriving screen.
    auto start = flying->presentation();
    // presentation() gives what is on screen at this moment, while frame() and transform() give
    // the model's end values. The start is therefore read from the former: a width of 343 and a
    // centre at 16 + 171.5 = 187.5.
    EXPECT_DOUBLE_EQ(start.bounds.width(), 343);
    EXPECT_DOUBLE_EQ(start.center.x, 16 + 343 / 2.0);
    EXPECT_DOUBLE_EQ(start.cornerRadius, 12);
    EXPECT_DOUBLE_EQ(start.borderWidth, 2);
    EXPECT_DOUBLE_EQ(editor->view()->presentation().transform.tx, 375); // comes in from the right
    EXPECT_GT(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews().back(), flying);

    // The end values are set at once, the flight takes 0.5 s.
    EXPECT_EQ(flying->frame(), Rect(0, 80, 375, 375));
    EXPECT_DOUBLE_EQ(flying->cornerRadius(), 0);
    // The leaving screen moves one container width, 375 points, to the left, as the arriving one
    // comes in from 375 on the right.
    EXPECT_DOUBLE_EQ(home->view()->transform().tx, -375);
    // At 0.45 s the 0.5 s flight is still running, so neither the completion nor an "after" hook
    // may have come. The next step of 0.1 s brings the clock to 0.55 s, past the end.
    RunLoop::main().advance(0.45);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(log.size(), 2u);

    RunLoop::main().advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"editor.beforeTo", "home.beforeFrom", "editor.afterTo",
                                             "home.afterFrom"}));
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(flyingImage(), nullptr);
    // Both slides are undone at the end. A screen left with its -375 shift would be out of sight
    // when it is shown again.
    EXPECT_EQ(home->view()->transform(), platform::graphics::AffineTransform::identity());
    EXPECT_EQ(editor->view()->transform(), platform::graphics::AffineTransform::identity());
}

// With presenting false, the signs of both slides are reversed, and the look is taken on at the
// end of the flight instead of at its start.
TEST_F(AllProjectsTransitioningAnimatorTest, PopIntoTheGalleryTakesTheCellsLookAndSlidesTheOtherWay) {
    run(editor, home, false);
    auto flying = flyingImage();
    ASSERT_TRUE(flying);
    EXPECT_DOUBLE_EQ(home->view()->presentation().transform.tx, -375); // comes in from the left
    EXPECT_DOUBLE_EQ(editor->view()->transform().tx, 375);
    // Ends on the cell, with the cell's corner radius and border.
    EXPECT_EQ(flying->frame(), Rect(24, 300, 90, 90));
    EXPECT_DOUBLE_EQ(flying->cornerRadius(), 12);
    EXPECT_DOUBLE_EQ(flying->borderWidth(), 2);
    EXPECT_EQ(flying->borderColor(), Color(1, 0, 0, 1));
    RunLoop::main().advance(0.6);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(editor->view()->transform(), platform::graphics::AffineTransform::identity());
}

TEST_F(AllProjectsTransitioningAnimatorTest, DisabledFlagHidesTheFlyingImageOnceAndIsResetAfterwards) {
    home->boolDisableTranxAnimation = true;
    run(editor, home, false);
    ASSERT_TRUE(flyingImage());
    EXPECT_TRUE(flyingImage()->isHidden());
    // The flag is still on while the image is in flight and is cleared only when the transition
    // ends, so one setting covers exactly one return to the home screen.
    EXPECT_TRUE(home->boolDisableTranxAnimation);
    RunLoop::main().advance(0.6);
    EXPECT_FALSE(home->boolDisableTranxAnimation);

    // The next return shows the flight again; the flag belongs to the arriving screen only.
    home->boolDisableTranxAnimation = true;
    run(home, editor, true);
    EXPECT_FALSE(flyingImage()->isHidden());
    RunLoop::main().advance(0.6);
    // Here the editor arrives, for which the accessor answers false. The image is shown, and
    // home's flag is neither used nor cleared.
    EXPECT_TRUE(home->boolDisableTranxAnimation);
}

// A plain view controller does not implement the protocol. The clock is never advanced here, so
// the completions can only come from within animateTransition itself.
TEST_F(AllProjectsTransitioningAnimatorTest, ScreenOutsideTheProtocolCompletesAtOnceWithoutHooks) {
    auto plain = std::make_shared<ViewController>();
    for (bool presenting : {true, false}) {
        completions.clear();
        run(home, plain, presenting);
        EXPECT_EQ(completions, std::vector<bool>{true});
        // Even without an animation, the arriving view must end up in the container, or the screen
        // would stay on the old one.
        EXPECT_TRUE(plain->view()->superview() == container.get());
        run(plain, home, presenting);
        // The second run adds its result to the first one's, as completions is cleared only at the
        // top of the loop.
        EXPECT_EQ(completions, (std::vector<bool>{true, true}));
    }
    // The log is not cleared between runs, so this covers all four: home's hooks stay silent too
    // when the other screen is outside the protocol.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(flyingImage(), nullptr);
}

TEST_F(AllProjectsTransitioningAnimatorTest, CancelledTransitionReportsNotFinishedAndStillCleansUp) {
    auto context = run(home, editor, true);
    // Cancelling after the start does not stop the animation in this test; it changes the result
    // reported at the end to false. The flying image and the slide are cleaned up as in a finished
    // transition.
    context->cancelInteractiveTransition();
    RunLoop::main().advance(0.6);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(flyingImage(), nullptr);
    EXPECT_EQ(home->view()->transform(), platform::graphics::AffineTransform::identity());
}

} // namespace
} // namespace tintora::testing
