// The home screen hosts the navigation drawer: a swipe from the left edge of the screen
// opens it over the home screen.

#include "app/AllProjectViewController.h"

#include "app/NavigationDrawerPresenter.h"
#include "platform/ui/SwipeGestureRecognizer.h"

namespace tintora {

using namespace platform::ui;

namespace {
// The width of the strip along the left edge where a swipe opens the drawer.
constexpr double kDrawerEdgeWidth = 16;
} // namespace

void AllProjectViewController::buildMenuViews(double top) {
    auto root = view();
    const Rect b = root->bounds();
    auto edge = View::create(Rect(0, top, kDrawerEdgeWidth, b.height() - top));
    edge->autoresizingMask = FlexibleHeight;
    edge->accessibilityIdentifier = "drawerEdge";
    auto swipe = SwipeGestureRecognizer::create([this](SwipeGestureRecognizer&) { openNavigationDrawer(); });
    swipe->direction = SwipeDirectionRight;
    edge->addGestureRecognizer(swipe);
    root->addSubview(edge);
}

void AllProjectViewController::openNavigationDrawer() {
    if (!drawerPresenter) drawerPresenter = NavigationDrawerPresenter::initWithPresenter(shared_from_this());
    // Over everything the home screen shows, even views added after the drawer was made.
    if (drawerPresenter->drawerView) view()->bringSubviewToFront(drawerPresenter->drawerView);
    drawerPresenter->drawerActive(true, true);
}

} // namespace tintora
