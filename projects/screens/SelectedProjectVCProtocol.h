#pragma once
// What the project detail screen asks of its host (the home screen): where to zoom back to,
// what to do after a close, a delete or an edit, and showing the photo-access alert.

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tintora {

class SelectedProjectVCProtocol {
public:
    virtual ~SelectedProjectVCProtocol() = default;
    // The rectangle to zoom back into when closing (the gallery thumbnail, in the host
    // view's coordinates).
    virtual platform::ui::Rect getTransitioningImageRect() = 0;
    // After a close by tap, button or swipe: refresh the thumbnail and show the cell again.
    virtual void actionAfterFinishTransition() = 0;
    // After the close of a confirmed delete: remove the project and its gallery cell.
    virtual void actionForDeleteProject() = 0;
    // Edit: reopen the project at that index in its editor.
    virtual void presentNextControllerProjectNumber(long projectNumber) = 0;
    // Photo access needs the user's settings: show the settings alert on that screen.
    virtual void showSettingAlert(const platform::ui::ViewControllerPtr& viewController) = 0;
};

} // namespace tintora
