/*
 * Carries an editor's save through to the post-save sheet, or takes the user from that sheet back
 * home; isBack() picks the path. Saving stores the render, asks for photo access and then presents
 * the sheet, recording the editor as vcParent. Going back pops the controller held there, so the
 * link between the two paths is that weak reference. The completion runs once the sheet is
 * presented or the way back has finished; a save that stops earlier never calls it.
 */
#include "projects/screens/VRNPromotionSaveRouter.h"

#include "engagement/AnalyticsEvent.h"
#include "projects/screens/SelectedProjectVCProtocol.h"
#include "projects/screens/SelectedProjectViewController.h"
#include "projects/screens/VRNPromotionalVC.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraShareManager.h"

#include "engagement/EventTracker.h"
#include "projects/screens/ProjectsHomeScreen.h"
#include "routing/RoutingInfo.h"
#include "routing/VRNAccessChecker.h"
#include "ui/StandardAlerts.h"

#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace tintora {

using platform::ui::NavigationController;
using platform::ui::ViewController;
using platform::ui::ViewControllerPtr;

VRNPromotionSaveRouter::VRNPromotionSaveRouter() : SaveRouter("VRNPromotionSaveRouter") {}

void VRNPromotionSaveRouter::routingViewController(const ViewControllerPtr& from,
                                                   const vrnkit::VRObjectPtr& info) {
    routingViewControllerAnimated(from, info, true, [] {});
}

void VRNPromotionSaveRouter::routingViewControllerAnimated(const ViewControllerPtr& from,
                                                           const vrnkit::VRObjectPtr& info, bool animated,
                                                           std::function<void()> onCompletion) {
    (void)animated;
    // With no active project there is nowhere to store the render, so the share manager gets the
    // image instead. This comes before the branch and so applies to both modes.
    if (!ProjectManager::shared().activeProject())
        TintoraShareManager::sharedInstance().setImageForUnsavedProjectShare(RoutingInfo::mediaImageOf(info));
    if (isBack())
        routeBack(from, std::move(onCompletion));
    else
        routeSave(from, info, std::move(onCompletion));
}

void VRNPromotionSaveRouter::routeBack(const ViewControllerPtr& from, std::function<void()> onCompletion) {
    auto parent = vcParent();
    auto home = homeScreenOf(parent);
    platform::foundation::Dictionary attributes{{EventAttributeKey::kPlace, std::string("EDIT")}};
    // The kind is optional; without one the event goes out with its place alone.
    if (auto kind = ProjectManager::shared().getActiveProjectTypeByValue())
        attributes[RoutingKey::kType] = *kind;
    EventTracker::tagEvent(AnalyticsEvent::kBackToHome, attributes);
    // The home screen is put in order while the editor still covers it, before anything is
    // dismissed or popped.
    if (home) {
        if (auto detail = home->projectDetailScreen()) {
            detail->setStrPlace(std::nullopt);
            if (auto delegate = detail->spDelegate.lock()) delegate->actionAfterFinishTransition();
        }
        home->removeProjectSelectionView(false);
        home->setBoolDisableTranxAnimation(true);
    }
    auto self = std::static_pointer_cast<VRNPromotionSaveRouter>(shared_from_this());
    // Captures the editor strongly, since the router's own reference is weak and the dismissal may
    // finish later. The completion runs even when there is nothing to pop.
    auto popEditor = [self, parent, onCompletion] {
        if (parent)
            if (auto* nav = parent->navigationController())
                if (nav->topViewController() == parent) nav->popViewController(true);
        if (onCompletion) onCompletion();
    };
    // The sheet has to be gone before the editor under it is popped, so the pop waits for the
    // dismissal. With no sheet it runs at once.
    if (from)
        from->dismissViewController(false, popEditor);
    else
        popEditor();
}

void VRNPromotionSaveRouter::routeSave(const ViewControllerPtr& from, const vrnkit::VRObjectPtr& info,
                                       std::function<void()> onCompletion) {
    // No "SAVE_CLICKED" here: the top-bar click belongs to the base router's save mode, which
    // this save replaces with the post-save sheet; the sheet's own save button sends its
    // "SHARE_MENU" click, and its automatic save has no placement.
    if (ProjectManager::shared().activeProject() && ProjectManager::shared().savingUnavailableReason()) {
        // Nothing of this save can be kept: no file is written and no sheet says "Saved";
        // the editor stays open as it is.
        if (from)
            StandardAlerts::showSavingUnavailableAlert(*from,
                                                       ProjectManager::shared().savingUnavailableMessage());
        // Leaves before storeImage and without calling the completion.
        return;
    }
    // The render belongs to the project whatever the photo library allows: store it first.
    storeImage(RoutingInfo::mediaImageOf(info));
    // The access answer may come after the user has left: the router is kept alive for it, but the
    // editor is held weakly, and if it is gone no sheet or alert appears.
    auto self = std::static_pointer_cast<VRNPromotionSaveRouter>(shared_from_this());
    std::weak_ptr<ViewController> weakFrom = from;
    VRNAccessChecker::checkPhotoAccessStatusWithCompletion(
        [self, weakFrom, onCompletion](bool granted, bool showSettings) {
            auto from = weakFrom.lock();
            if (!from) return;
            if (granted) {
                self->presentSheet(from, onCompletion);
                return;
            }
            // A refusal stops only the sheet, as the render was stored above. The alert appears
            // only when the checker asks for it.
            if (showSettings) VRNAccessChecker::showPhotoAccessSettingAlert(from);
        });
}

void VRNPromotionSaveRouter::presentSheet(const ViewControllerPtr& from, std::function<void()> onCompletion) {
    bool pad = platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad;
    auto sheet = VRNPromotionalVC::create(pad ? kNibNamePad : kNibName);
    // Keeps the editor visible beneath the sheet.
    sheet->modalPresentationStyle = platform::ui::ModalPresentationStyle::OverCurrentContext;
    auto view = sheet->view();
    view->setFrame(from->view()->bounds());
    // The sheet starts fully transparent and is presented without animation, so presenting it
    // causes no visible jump.
    view->setAlpha(0);
    sheet->vcParent = from;
    // routeBack reads this later to find the editor to pop and the home screen behind it.
    setVcParent(from);
    sheet->boolEnableViewPresenting = true;
    from->presentViewController(sheet, false, [onCompletion] {
        if (onCompletion) onCompletion();
    });
}

} // namespace tintora
