/*
 * Checks the loading indicator by building the view, calling setupAnimation and inspecting the
 * replicator it adds, along with the frames and keyed animations of its copies. Nothing is drawn
 * until that call, and each call replaces what the previous one drew. The animations are examined
 * as data, so the clock is never advanced.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "ui/AnimationFactory.h"
#include "ui/ReplicatorView.h"
#include "ui/VRLoadingAnimationView.h"

#include <cmath>

using namespace uitest;
using namespace tintora;

TEST_F(WidgetTest, LoadingViewDrawsOnlyAfterSetupAndOnce) {
    auto view = VRLoadingAnimationView::initWithCoder(Rect(0, 0, 40, 40));
    EXPECT_TRUE(view->subviews().empty());
    view->setupAnimation();
    view->setupAnimation();
    ASSERT_EQ(view->subviews().size(), 1u) << "a single replicator";
    auto replicator = std::dynamic_pointer_cast<ReplicatorView>(view->subviews().front());
    ASSERT_TRUE(replicator);
    EXPECT_EQ(replicator->instanceCount, 4);
    auto dots = replicator->instances();
    ASSERT_EQ(dots.size(), 4u);
    // The 4 point dot is centred in the 40 point view: (40 - 4) / 2 = 18.
    EXPECT_EQ(dots[0]->frame(), Rect(18, 18, 4, 4));
    EXPECT_EQ(dots[0]->backgroundColor(), Color::black());
    EXPECT_TRUE(dots[0]->animationForKey("animation"));
    EXPECT_TRUE(dots[0]->animationForKey("scaleAnimation"));
    EXPECT_FALSE(dots[0]->animationForKey("colorAnimation")) << "one colour does not cycle";
    // The second copy starts 0.1 after the first, which staggers the pulse.
    EXPECT_DOUBLE_EQ(dots[1]->animationForKey("scaleAnimation")->beginTime, 0.1);
    ASSERT_TRUE(replicator->animationForKey("rotationAnimation"));
    EXPECT_TRUE(std::isinf(replicator->animationForKey("rotationAnimation")->repeatCount));
}

TEST_F(WidgetTest, SpinningDotCyclesColoursAndUnknownTypesDrawNothing) {
    auto view = VRLoadingAnimationView::initWithFrame(Rect(0, 0, 100, 100), 1,
                                                      {Color(1, 0, 0), Color(0, 0, 1)}, Size{100, 100});
    view->setupAnimation();
    auto replicator = std::dynamic_pointer_cast<ReplicatorView>(view->subviews().front());
    ASSERT_TRUE(replicator);
    EXPECT_EQ(replicator->instances().size(), 10u);
    auto dot = replicator->instances()[0];
    // Centring a 10 point dot in 100 gives (100 - 10) / 2 = 45, and x is shifted by a further 20.
    EXPECT_EQ(dot->frame(), Rect(20 + 45, 45, 10, 10));
    auto colour = dot->animationForKey("colorAnimation");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->duration, 2);
    EXPECT_TRUE(colour->autoreverses);
    EXPECT_EQ(colour->values.size(), 2u);

    // Type 2 has no animation, but setting up still removes the earlier replicator, leaving the
    // view empty.
    view->type = 2;
    view->setupAnimation();
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_FALSE(AnimationFactory::animationForType(7));
}
