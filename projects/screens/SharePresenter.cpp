/*
 * Hands an editor's picture to the shared save manager and turns the manager's delegate calls into
 * a single overlay on the screen. The calls meet in `progress`: the start call puts the overlay
 * there, and the result call takes it from there, so a result that finds none changes nothing and
 * opens no share sheet. All view work runs in blocks on the main queue.
 */
#include "projects/screens/SharePresenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
using platform::graphics::Rect;
using platform::ui::ProgressHUD;
using platform::ui::ProgressHUDMode;

std::shared_ptr<SharePresenter>
SharePresenter::create(const std::shared_ptr<platform::ui::ViewController>& viewCtrl) {
    return std::make_shared<SharePresenter>(viewCtrl);
}

SharePresenter::SharePresenter(const std::shared_ptr<platform::ui::ViewController>& vc) : viewCtrl(vc) {}

// The presenter must already be owned by a shared pointer, because shared_from_this() is used
// here. The delegate, type, screen and image are all set before the last call starts the save, so
// its callbacks find them in place.
void SharePresenter::saveImage(const platform::graphics::ImagePtr& image, TNShareType shareType) {
    shareManager.setTnShareDelegate(shared_from_this());
    type = shareType;
    shareManager.setParentViewController(viewCtrl.lock());
    shareManager.setImageForUnsavedProjectShare(image);
    shareManager.actionSaveProjectFor(shareType);
}

// Only the start of a save acts here; a call with `active` false does nothing, since hiding
// belongs to the result steps below.
void SharePresenter::activeSavingProgressViews(bool active, bool success) {
    (void)success;
    std::weak_ptr<SharePresenter> weak = std::static_pointer_cast<SharePresenter>(shared_from_this());
    dispatch::main().async([weak, active] {
        auto self = weak.lock();
        if (!active || !self) return;
        auto vc = self->viewCtrl.lock();
        if (!vc) return;
        auto view = vc->view();
        auto hud = ProgressHUD::create(view.get(), kSavingText);
        hud->accessibilityIdentifier = "saveProgressHUD";
        self->progress = hud;
        view->addSubview(hud);
        hud->showAnimated(true);
    });
}

void SharePresenter::doPostSavingTasksAsSuccessfull(bool success) {
    std::weak_ptr<SharePresenter> weak = std::static_pointer_cast<SharePresenter>(shared_from_this());
    dispatch::main().after(kResultDelay, [weak, success] {
        auto self = weak.lock();
        if (!self || !self->progress) return;
        auto hud = self->progress;
        auto image = ImageEffects::vrn_imageWithName(success ? kDoneImage : kFailedImage,
                                                     platform::foundation::Bundle::main());
        hud->label()->setText(success ? kSavedText : kFailedText);
        auto mark = platform::ui::ImageView::create(image);
        mark->accessibilityIdentifier = success ? kDoneImage : kFailedImage;
        hud->setCustomView(mark);
        hud->setMode(ProgressHUDMode::CustomView);
        // Holding `hud` itself lets this step hide its own overlay even if a newer request has
        // replaced `progress` meanwhile.
        dispatch::main().after(kHideDelay, [weak, success, hud] {
            auto self = weak.lock();
            if (!self) return;
            hud->hideAnimated(true);
            // This request's overlay is done; a later result must not reuse it.
            if (self->progress == hud) self->progress.reset();
            if (!success || self->type != TNShareType::SaveAndShare) return;
            auto screen = platform::ui::Screen::main().bounds();
            double w = screen.size.width, h = screen.size.height;
            // Middle half of the screen: 400 x 800 gives origin (100, 200) and size 200 x 400.
            self->shareManager.shareToSocialMedia(Rect{0.25 * w, 0.25 * h, 0.5 * w, 0.5 * h});
        });
    });
}

} // namespace tintora
