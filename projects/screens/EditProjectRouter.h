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
    // A project whose photo file cannot be read is not opened (the editor would show
    // nothing and a save would write the nothing over the project's files).
    static constexpr const char* kUnreadablePhoto = "The photo of this project could not be read.";
    static constexpr const char* kOriginalLostTitle = "The original photo of this project could not be read.";
    static constexpr const char* kOriginalLostMessage =
        "Its edited image is still in the gallery. The project was not opened and none of its files "
        "were changed.";
    // A selective-colour project whose edited state cannot be read: the user decides.
    static constexpr const char* kEditedLostTitle = "The edits of this project could not be read.";
    static constexpr const char* kEditedLostMessage =
        "You can start again from the original photo or go back. Nothing is changed until you save.";
    // A project of a kind this version does not know (made by a newer one): it is not
    // opened and stays as it is.
    static constexpr const char* kUnknownKindTitle =
        "This project cannot be opened by this version of the app.";
    static constexpr const char* kUnknownKindMessage =
        "It may have been made by a newer version. The project and its files are kept as they are.";
    static constexpr const char* kStartFromOriginal = "Start from Original";
    static constexpr const char* kGoBack = "Go Back";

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
    // False (after telling the user) when the project's files do not allow it to open as it is.
    bool checkProjectFiles(const platform::ui::ViewControllerPtr& from, const RouterProtocolPtr& next);
    void routeToEditor(const platform::ui::ViewControllerPtr& from, const RouterProtocolPtr& next);
};

} // namespace tintora
