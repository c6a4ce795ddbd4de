// The side menu's presentation and close paths and the navigation drawer's geometry and
// closing, on the virtual clock.

#include "app/AllSideMenu.h"
#include "app/AllSideMenuPresenter.h"
#include "app/AllSideMenuTransitioningAnimator.h"
#include "app/NavigationDrawerPresenter.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Screen.h"
#include "tests/app/PeripheryTestSupport.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using namespace platform::ui;
using namespace periphery_test;
using testing::AppHarness;

// Follows one menu through its opening and closing. The checks fall on chosen moments of the
// virtual clock, so a change to the durations, the delay between views or the number of views
// needs new times here.
TEST(SideMenuTest, ElevenViewsSpringUpOneAfterAnotherWhileTheMenuFadesIn) {
    AppHarness h;
    auto home = launchToHome(h);
    using A = AllSideMenuTransitioningAnimator;
    // The sign flips only when both arguments are true, and with both false there is no offset at
    // all.
    EXPECT_EQ(A::offsetFor(false, true), 50);
    EXPECT_EQ(A::offsetFor(true, true), -50);
    EXPECT_EQ(A::offsetFor(true, false), 50);
    EXPECT_EQ(A::offsetFor(false, false), 0);
    A animator;
    animator.isPresenting = true;
    // The duration depends on isPresenting alone, so no transition context is needed: opening
    // takes 0.5 seconds and closing 0.7.
    EXPECT_EQ(animator.transitionDuration(nullptr), 0.5);
    animator.isPresenting = false;
    EXPECT_EQ(animator.transitionDuration(nullptr), 0.7);

    home->btnSideMenuPressed();
    auto menu = home->sideMenuPresenter->menu.lock();
    ASSERT_NE(menu, nullptr);
    auto views = menu->animatedViews();
    ASSERT_EQ(views.size(), 11u);
    EXPECT_EQ(views.back(), menu->btnCross);
    // center() already holds the final position while the animation runs, and presentation() gives
    // what is on screen. A view that has not started therefore shows at its rest position plus 50.
    std::vector<double> rest;
    for (auto& v : views)
        rest.push_back(v->center().y);
    // Just after view 5 may start, views up to 5 have moved and the later ones wait 50 points down.
    h.advance(0.02 * 5 + 0.01);
    // View i starts at 0.02 times i seconds. At 0.11 seconds view 5, due at 0.10, has just begun
    // to move, while view 6, due at 0.12, has not.
    for (std::size_t i = 0; i < views.size(); ++i) {
        const double shown = views[i]->presentation().center.y;
        if (i <= 5)
            EXPECT_LT(shown, rest[i] + 50 - 0.01) << i;
        else
            EXPECT_NEAR(shown, rest[i] + 50, 0.01) << i;
    }
    EXPECT_TRUE(menu->isBeingPresented());
    // Makes 0.61 seconds since the press, past the 0.5 of the opening.
    h.advance(0.5);
    EXPECT_FALSE(menu->isBeingPresented());
    EXPECT_NEAR(menu->view()->alpha(), 1, 1e-9);

    menu->btnCrossPressed();
    // Closing takes 0.7 seconds, so it is still running at 0.6 and over at 0.8.
    h.advance(0.6);
    EXPECT_TRUE(menu->isBeingDismissed());
    h.advance(0.2);
    EXPECT_EQ(menu->presentingViewController(), nullptr);
}

TEST(SideMenuTest, ClosingBeforeThePresentationEndsLeavesNoMenu) {
    AppHarness h;
    auto home = launchToHome(h);
    home->btnSideMenuPressed();
    auto menu = home->sideMenuPresenter->menu.lock();
    ASSERT_NE(menu, nullptr);
    // The close button shows before the menu's 0.5 s are up; the dismissal starts while the
    // presentation's animation still runs and both finish in turn.
    h.advance(0.3);
    EXPECT_TRUE(menu->isBeingPresented());
    menu->btnCrossPressed();
    // Long enough for the 0.2 seconds left of the opening and the 0.7 of the closing, even one
    // after the other.
    h.advance(1.5);
    EXPECT_FALSE(menu->isBeingPresented());
    // The link is checked from both ends, because a home screen that still counted the menu as
    // presented would be left half closed.
    EXPECT_EQ(menu->presentingViewController(), nullptr);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST(SideMenuTest, AMenuOnANavigationStackPopsAndItsCloseButtonIsSquare) {
    AppHarness h;
    auto home = launchToHome(h);
    auto menu = make<AllSideMenu>();
    // The stack needs a root under the menu, so that there is a screen to pop back to.
    auto nav = NavigationController::create(ViewController::create());
    home->presentViewController(nav, false);
    nav->pushViewController(menu, false);
    h.advance(1);
    EXPECT_EQ(menu->btnCross->frame().width(), menu->btnCross->frame().height());
    menu->btnCrossPressed();
    h.advance(1);
    // The same close button dismisses a presented menu but has to pop one that was pushed.
    EXPECT_NE(nav->topViewController(), menu);
}

TEST(SideMenuTest, ThePromotedAppTilesShowTheirAppsWholePictureFilledFromTheTwoSettings) {
    for (const auto& profile : {DeviceProfile::phone(), DeviceProfile::notch(), DeviceProfile::pad()}) {
        SCOPED_TRACE(profile.model);
        AppHarness h(profile);
        auto home = launchToHome(h);
        home->btnSideMenuPressed();
        h.advance(1);
        auto menu = home->sideMenuPresenter->menu.lock();
        ASSERT_NE(menu, nullptr);
        // Marks the view first, since layoutIfNeeded does nothing on a view that is not waiting
        // for layout.
        menu->view()->setNeedsLayout();
        menu->view()->layoutIfNeeded();
        struct Tile {
            std::shared_ptr<VRNAppView> view;
            const char* setting;
        };
        for (const Tile& t :
             {Tile{menu->viewVrnAppQF, platform::services::BuildSettings::kMenuAppIdentifierQF},
              Tile{menu->viewVrnAppZK, platform::services::BuildSettings::kMenuAppIdentifierZK}}) {
            auto info = t.view->appInfo();
            ASSERT_NE(info, nullptr) << t.setting;
            // Each tile is checked against its own setting, so two tiles with their apps swapped
            // would fail.
            EXPECT_EQ(info->strAppId, platform::services::BuildSettings::shared().string(t.setting));
            auto picture = t.view->imgBackground->image();
            ASSERT_NE(picture, nullptr) << info->strIconName << "_menu";
            // Filling the tile crops only the picture's top and bottom margins (12 points of
            // 76 at most), never its sides, where the icon and the name are.
            const auto tile = t.view->bounds().size;
            // Filling takes the larger of the two ratios. For example, a 160 by 76 picture in a
            // 160 by 60 tile has ratios 1 and about 0.79, so the scale is 1 and 16 points of
            // height are cut, 8 at either end.
            const double scale =
                std::max(tile.width / picture->size().width, tile.height / picture->size().height);
            EXPECT_LE(picture->size().width * scale - tile.width, 0.5) << "no side is cut";
            // The overflow is halved for the two ends and divided by the scale, which brings it
            // back to the picture's own points, the unit of the margin.
            EXPECT_LE((picture->size().height * scale - tile.height) / 2 / scale, 12) << "within the margins";
        }
    }
}

TEST(DrawerTest, RowsFollowTheScreenWidth) {
    // 50 points per 320 of width on a phone, 75 per 768 on a pad.
    const struct {
        DeviceProfile profile;
        double rowHeight;
    } cases[] = {
        {DeviceProfile::phone(), 58.59375}, // 375 wide
        {DeviceProfile::notch(), 60.9375},  // 390 wide
        {DeviceProfile::pad(), 80.078125},  // 820 wide
    };
    for (const auto& c : cases) {
        // rowHeight is static and follows the current device, so each case needs a harness of its
        // own. For 390 points the sum is 390 * 50 / 320 = 60.9375, and for 820 it is 820 * 75 /
        // 768 = 80.078125.
        AppHarness h(c.profile);
        launchToHome(h);
        EXPECT_DOUBLE_EQ(NavigationDrawerPresenter::rowHeight(), c.rowHeight) << c.profile.name;
    }
}

TEST(DrawerTest, OpensOverADimmedScreenAndClosesOnTheDimNotThePanel) {
    AppHarness h;
    auto home = launchToHome(h);
    // This presenter serves only to show the state before any opening; the rest of the test uses
    // the home screen's own.
    auto presenter = NavigationDrawerPresenter::initWithPresenter(home);
    EXPECT_TRUE(presenter->drawerView->isHidden());
    EXPECT_EQ(presenter->drawerView->topInset, 44);
    // As the home screen opens it: over everything it shows.
    home->openNavigationDrawer();
    auto drawer = home->drawerPresenter->drawerView;
    ASSERT_NE(drawer, nullptr);
    const Rect parent = home->view()->bounds();
    // The outer view spans the whole screen and the inner drawerView is the panel. Its width d
    // tells a tap on the panel from one on the dimmed part.
    const double d = drawer->drawerView->frame().width();
    h.advance(0.5);
    EXPECT_EQ(drawer->frame(), Rect(0, 0, parent.width(), parent.height()));
    EXPECT_EQ(drawer->drawerView->frame(), Rect(0, 0, d, parent.height()));
    EXPECT_NEAR(drawer->drawerViewBackground->alpha(), 0.5, 1e-9);

    // Two links on the bar: equal gaps at both ends and between.
    const auto& links = drawer->bottomButtons;
    ASSERT_EQ(links.size(), 2u);
    const double bar = drawer->scrollView->bounds().width();
    // The first link's left edge is taken as the gap, and the other two gaps are measured against
    // it.
    const double gap = links[0]->frame().x();
    EXPECT_NEAR(links[1]->frame().x() - links[0]->frame().maxX(), gap, 1e-6);
    EXPECT_NEAR(bar - links[1]->frame().maxX(), gap, 1e-6);

    // The taps are aimed by position, so the frames have to be settled first.
    h.window().layoutIfNeededRecursive();
    tapAt(h, Point{d / 2, parent.height() - 150}); // the panel, below its list
    h.advance(0.5);
    EXPECT_EQ(drawer->frame().x(), 0);
    // 20 points to the right of the panel, on the dimmed part.
    tapAt(h, Point{d + 20, parent.height() / 2});
    h.advance(0.5);
    EXPECT_EQ(drawer->frame(), Rect(-parent.width(), 0, parent.width(), parent.height()));
    // A closed drawer is parked one screen width to the left and not hidden, unlike one that was
    // never opened.
    EXPECT_FALSE(drawer->isHidden());
}

TEST(DrawerTest, ANotchedScreenLiftsTheBarOnce) {
    AppHarness h(DeviceProfile::notch());
    auto home = launchToHome(h);
    auto presenter = NavigationDrawerPresenter::initWithPresenter(home);
    auto drawer = presenter->drawerView;
    const double y = drawer->scrollView->frame().y();
    // Layout may run any number of times, so the lift must not add up: two passes have to give y -
    // 34 and not y - 68.
    drawer->layoutSubviews();
    drawer->layoutSubviews();
    EXPECT_EQ(drawer->scrollView->frame().y(), y - 34);
}

} // namespace
} // namespace tintora
