/*
 * Sets up a full-size background picture, then pushes the home scene from its storyboard over
 * itself. The picture is filled in later, each time the view is about to appear, so it follows
 * what `ScreenShot` holds at that moment.
 */
#include "app/InitialViewController.h"

#include "app/AllProjectViewController.h"
#include "app/ScreenShot.h"
#include "platform/ui/NavigationController.h"
#include "routing/AppStoryboard.h"

namespace tintora {

using namespace platform::ui;

void InitialViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::graphics::Color::white());
    auto image = make<ImageView>();
    image->setFrame(root->bounds());
    image->autoresizingMask = FlexibleWidth | FlexibleHeight;
    image->accessibilityIdentifier = "backGround";
    root->addSubview(image);
    backGround = image;

    // The flag is set only once both the scene and the navigation controller are there, so a load
    // without them does not block a later push.
    if (m_pushedHome) return;
    auto home = AppStoryboard::storyboard(AllProjectViewController::kStoryboardName)
                    .viewControllerByStoryboardID(AllProjectViewController::kSceneIdentifier);
    auto* nav = navigationController();
    if (!home || !nav) return;
    m_pushedHome = true;
    nav->setNavigationBarHidden(true);
    nav->pushViewController(home, false);
}

void InitialViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto image = backGround.lock()) image->setImage(ScreenShot::sharedInstance().imgBackGround);
}

} // namespace tintora
