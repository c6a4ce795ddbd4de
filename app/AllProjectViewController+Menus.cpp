// The home screen hosts the side menu and the navigation drawer: the button at the top
// left opens the menu, a swipe from the left edge of the screen opens the drawer.

#include "app/AllProjectViewController.h"

#include "app/AllSideMenuPresenter.h"
#include "app/NavigationDrawerPresenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NamedImages.h"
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

    btnSideMenu = Button::create(ButtonType::Custom, Rect(landingCV->frame().minX() + 12, top + 4, 44, 44));
    btnSideMenu->setImage(NamedImages::imageNamed("home_side_menu", platform::foundation::Bundle::main()));
    btnSideMenu->accessibilityIdentifier = "btnSideMenuPressed";
    btnSideMenu->addTarget([this](Control&) { btnSideMenuPressed(); }, ControlEventTouchUpInside);
    root->addSubview(btnSideMenu);
}

void AllProjectViewController::btnSideMenuPressed() {
    if (!sideMenuPresenter) sideMenuPresenter = std::make_shared<AllSideMenuPresenter>();
    sideMenuPresenter->present(shared_from_this());
}

void AllProjectViewController::openNavigationDrawer() {
    if (!drawerPresenter) drawerPresenter = NavigationDrawerPresenter::initWithPresenter(shared_from_this());
    // Over everything the home screen shows, even views added after the drawer was made.
    if (drawerPresenter->drawerView) view()->bringSubviewToFront(drawerPresenter->drawerView);
    drawerPresenter->drawerActive(true, true);
}

} // namespace tintora
