/*
 * Opens the menu scene over a given screen and supplies an animator for each direction. present
 * installs this object as the scene's transitioning delegate, and the two factory methods each
 * return a new animator with isPresenting set to match.
 */
#include "app/AllSideMenuPresenter.h"

#include "app/AllSideMenu.h"
#include "app/AllSideMenuTransitioningAnimator.h"
#include "platform/ui/Storyboard.h"

namespace tintora {

using namespace platform::ui;

void AllSideMenuPresenter::present(const ViewControllerPtr& presenting) {
    if (!presenting) return;
    auto board = Storyboard::storyboardWithName(AllSideMenu::kStoryboardName);
    auto scene = std::dynamic_pointer_cast<AllSideMenu>(
        board ? board->instantiateViewControllerWithIdentifier(AllSideMenu::kSceneIdentifier) : nullptr);
    if (!scene) return;
    // Style and delegate must be in place before presentViewController starts the transition that
    // uses them. shared_from_this also needs the presenter to be owned by a shared_ptr; otherwise
    // it throws.
    scene->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
    scene->transitioningDelegate = shared_from_this();
    menu = scene;
    presenting->presentViewController(scene, true);
}

std::shared_ptr<ViewControllerAnimatedTransitioning>
AllSideMenuPresenter::animationControllerForPresentedController(ViewController*, ViewController*) {
    auto animator = std::make_shared<AllSideMenuTransitioningAnimator>();
    animator->isPresenting = true;
    return animator;
}

std::shared_ptr<ViewControllerAnimatedTransitioning>
AllSideMenuPresenter::animationControllerForDismissedController(ViewController*) {
    auto animator = std::make_shared<AllSideMenuTransitioningAnimator>();
    animator->isPresenting = false;
    return animator;
}

} // namespace tintora
