// The tool openers, the menu and the AI-art screen.
//
// Each opener sends "NEW_PROJECT_CLICKED" with its TYPE and starts its chain. The photo
// picking step is one kept router whose next step each opener replaces; the crop step sits
// before the selective-colour editor, the photo editor, the double-exposure editor and the
// background-blur editor (those two editors take the picked, cropped photo).

#include "app/AllProjectViewController.h"

#include "app/ALLPickerRouter.h"
#include "app/BackgroundBlurRouter.h"
#include "app/COLPickerRouter.h"
#include "app/ColorSplitRouter.h"
#include "app/CropRouter.h"
#include "app/DoubleExposureRouter.h"
#include "app/LaunchSequenceManager.h"
#include "app/PhotoEditRouter.h"
#include "app/PhotoFileRequest.h"
#include "app/PhotoPopRouter.h"
#include "app/TintoraRouter.h"
#include "app/VideoLaunchScreenVC.h"
#include "collage/CollageRouter.h"
#include "engagement/AnalyticsEvent.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "routing/AppStoryboard.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/NewProjectType.h"
#include "routing/RoutingInfo.h"
#include "serverprocessing/ColorizationRouter.h"

#include <utility>

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

namespace {

constexpr const char* kNewProjectEvent = AnalyticsEvent::kNewProjectClicked;
constexpr const char* kSettingsStoryboard = "Settings";
constexpr const char* kSettingsScene = "SettingsViewController";
constexpr const char* kAiArtStoryboard = "AiArt";
constexpr const char* kAiArtScene = "AiArtVC";

void tagNewProject(NewProjectType type) {
    EventTracker::tagEvent(kNewProjectEvent, {{RoutingKey::kType, newProjectTypeName(type)}});
}

// A scene of another storyboard, or nothing (logged) while that screen is not part of the app.
ViewControllerPtr sceneIfAvailable(const char* storyboard, const char* scene) {
    if (!Storyboard::hasScene(storyboard, scene)) {
        log::info(std::string("AllProjectViewController: no scene ") + scene + " in " + storyboard);
        return nullptr;
    }
    return AppStoryboard::storyboard(std::string(storyboard)).viewControllerByStoryboardID(scene);
}

} // namespace

std::shared_ptr<ALLPickerRouter> AllProjectViewController::pickerRouter() {
    if (!m_pickerRouter) m_pickerRouter = std::make_shared<ALLPickerRouter>();
    return m_pickerRouter;
}

void AllProjectViewController::routeThroughPicker(NewProjectType type, RouterProtocolPtr next) {
    auto picker = pickerRouter();
    picker->setNextRouter(std::move(next));
    picker->routingViewController(shared_from_this(), RoutingInfo::withType(type));
}

void AllProjectViewController::openTintora() {
    tagNewProject(NewProjectType::Tintora);
    routeThroughPicker(NewProjectType::Tintora,
                       std::make_shared<CropRouter>(std::make_shared<TintoraRouter>()));
}

bool AllProjectViewController::canOpenPhotoFileNow() {
    // Only from the top of the stack, once the launch overlay has lifted, and not under a
    // screen presented over it.
    auto nav = navigationController();
    auto overlay = LaunchSequenceManager::shareInstance()->videoLaunchScreenVC;
    return isViewLoaded() && !(nav && nav->topViewController().get() != this) &&
           !(overlay && overlay->parentViewController()) && !presentedViewController() &&
           !(nav && nav->presentedViewController());
}

void AllProjectViewController::openRequestedPhotoFile() {
    // While one is read, the next one waits.
    if (m_readingPhotoFile) return;
    if (!PhotoFileRequest::isWaiting()) {
        // A photo whose reading ended while this screen was covered opens now.
        if (canOpenPhotoFileNow())
            if (auto outcome = std::exchange(m_photoFileOutcome, nullptr)) outcome();
        return;
    }
    if (!isViewLoaded()) return;
    // A photo handed earlier and still waiting for this screen waits on while this one is read
    // (nothing runs it meanwhile): this one replaces it if it is a photo, and is told after it if
    // it is not, so that a stray file dropped after a photo does not lose the photo.
    const auto file = PhotoFileRequest::take();
    tagNewProject(NewProjectType::Tintora);
    // Prepared as a picked photo is (reduced to the picker's size, off the main thread), at
    // once, even under the launch overlay or another screen: it opens (or its failure is told)
    // once this screen is on top. The screen ignores touches meanwhile, as it does while a
    // picked photo is read.
    m_readingPhotoFile = true;
    view()->userInteractionEnabled = false;
    std::weak_ptr<AllProjectViewController> weakSelf = selfAs<AllProjectViewController>();
    MediaPickerPresenter::preparePhotoFile(
        *file, MediaPickerPresenter::kDefaultImageResizeSize,
        [weakSelf, file = *file](const MediaPickerPresenter::PreparedPhotoFile& prepared) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->m_readingPhotoFile = false;
            auto earlier = std::exchange(self->m_photoFileOutcome, nullptr);
            if (prepared.image) earlier = nullptr; // a photo handed later wins
            if (auto v = self->viewIfLoaded()) v->userInteractionEnabled = true;
            // The editor's mask, stored form and canvas start now, as a picked photo's start
            // while the picker closes, rather than once the editor is asked for.
            auto router = std::make_shared<TintoraRouter>();
            if (prepared.image) router->photoAhead(prepared.image);
            auto outcome = [weakSelf, prepared, file, router, earlier] {
                auto self = weakSelf.lock();
                if (!self) return;
                const auto& image = prepared.image;
                if (!image) {
                    // The photo handed before this file opens once its alert is answered.
                    if (earlier) self->m_photoFileOutcome = earlier;
                    log::warning("AllProjectViewController: a photo handed to the app cannot be opened: " +
                                 prepared.error);
                    // A file that is no photo to try is named, with the reason; one that does not
                    // decode is told as a picked photo that does not is.
                    auto alert = prepared.fileUnusable
                                     ? AlertController::create(
                                           MediaPickerPresenter::kFileUnusableTitle,
                                           MediaPickerPresenter::fileUnusableMessage(file, prepared.error),
                                           AlertControllerStyle::Alert)
                                     : AlertController::create(MediaPickerPresenter::kUnreadableTitle,
                                                               MediaPickerPresenter::kUnreadableMessage,
                                                               AlertControllerStyle::Alert);
                    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
                    // A photo handed over while the alert shows waits under it (the alert covers
                    // the screen without its disappearing): it opens once the alert is gone.
                    alert->addAction(
                        AlertAction::create("Ok", AlertActionStyle::Default, [weakSelf](AlertAction&) {
                            if (auto self = weakSelf.lock()) self->openRequestedPhotoFile();
                        }));
                    self->presentViewController(alert, true);
                    return;
                }
                EventTracker::tagEvent(AnalyticsEvent::kPhotoSelected,
                                       {{RoutingKey::kType, newProjectTypeName(NewProjectType::Tintora)}});
                // The editor goes above the projects, where a picked photo's editor ends up: it
                // replaces no screen (a picked photo's replaces the crop step, which this way
                // has not), so leaving it comes back here.
                auto info = RoutingInfo::withMedia(image);
                info->setReplaceNumber(0);
                self->m_photoFileRouter = router;
                self->m_photoFileRouter->routingViewController(self, info);
            };
            // The screen may have been covered while the photo was read: it then opens (or its
            // failure is told) once the screen is on top again.
            if (self->canOpenPhotoFileNow())
                outcome();
            else
                self->m_photoFileOutcome = std::move(outcome);
        });
}

void AllProjectViewController::openCollage() {
    tagNewProject(NewProjectType::Collage);
    auto router = std::make_shared<COLPickerRouter>(std::make_shared<CollageRouter>());
    router->routingViewController(shared_from_this(), nullptr);
}

void AllProjectViewController::openPhotoEdit() {
    tagNewProject(NewProjectType::Edit);
    presentPickerForPhotoEditor();
}

void AllProjectViewController::presentPickerForPhotoEditor() {
    routeThroughPicker(NewProjectType::Edit,
                       std::make_shared<CropRouter>(std::make_shared<PhotoEditRouter>()));
}

void AllProjectViewController::openDoubleExpo() {
    tagNewProject(NewProjectType::DoubleExposure);
    routeThroughPicker(NewProjectType::DoubleExposure,
                       std::make_shared<CropRouter>(std::make_shared<DoubleExposureRouter>()));
}

void AllProjectViewController::openSplitColor() {
    tagNewProject(NewProjectType::ColorSplit);
    routeThroughPicker(NewProjectType::ColorSplit, std::make_shared<ColorSplitRouter>());
}

void AllProjectViewController::openPhotoPop() {
    tagNewProject(NewProjectType::PhotoPop);
    routeThroughPicker(NewProjectType::PhotoPop, std::make_shared<PhotoPopRouter>());
}

void AllProjectViewController::openBackgroundBlur() {
    tagNewProject(NewProjectType::BackgroundBlur);
    routeThroughPicker(NewProjectType::BackgroundBlur,
                       std::make_shared<CropRouter>(std::make_shared<BackgroundBlurRouter>()));
}

void AllProjectViewController::openColorization() {
    tagNewProject(NewProjectType::Colorization);
    routeThroughPicker(NewProjectType::Colorization, std::make_shared<ColorizationRouter>());
}

void AllProjectViewController::openAIArt() {
    auto screen = sceneIfAvailable(kAiArtStoryboard, kAiArtScene);
    if (!screen) return;
    auto nav = NavigationController::create(screen);
    nav->setNavigationBarHidden(true);
    nav->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    presentViewController(nav, true);
}

void AllProjectViewController::btnMenuPressed() {
    auto settings = sceneIfAvailable(kSettingsStoryboard, kSettingsScene);
    if (!settings) return;
    settings->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    presentViewController(settings, true);
}

} // namespace tintora
