#pragma once
// Reopens the active project from the home screen in the editor of its kind: storage check,
// "SAVED_PROJECT_CLICKED", then the editor's router with {"replaceNumber": 0} and no "media".
// Selective colour uses the default push; photo edit and collage the zoom animator (collage
// only after photo access is granted).
//
// The home screen keeps one EditProjectRouter for reuse; it becomes the navigation
// controller's delegate and answers pushes and pops with its animator.

#include "routing/Router.h"

#include <memory>

namespace tintora {

class AllProjectsTransitioningAnimator;

class EditProjectRouter : public Router {
public:
    static constexpr const char* kStorageTitle = "Not enough storage";
    static constexpr const char* kStorageMessage = "Your project contents may not save properly.";

    EditProjectRouter();
    std::string className() const override { return "EditProjectRouter"; }

    std::shared_ptr<AllProjectsTransitioningAnimator> allPrjctsNavAnimator;

    void routingViewController(const platform::ui::ViewControllerPtr& from,
                               const vrnkit::VRObjectPtr& info) override;

    std::shared_ptr<platform::ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(platform::ui::NavigationController* nav,
                                                        platform::ui::NavigationOperation op,
                                                        const platform::ui::ViewControllerPtr& from,
                                                        const platform::ui::ViewControllerPtr& to) override;

    void showSettingAlert(const platform::ui::ViewControllerPtr& vc);

private:
    void routeToEditor(const platform::ui::ViewControllerPtr& from, const RouterProtocolPtr& next);
};

} // namespace tintora
