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
#include "app/NewProjectType.h"
#include "app/PhotoEditRouter.h"
#include "app/PhotoPopRouter.h"
#include "app/TintoraRouter.h"
#include "collage/CollageRouter.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "serverprocessing/ColorizationRouter.h"

namespace tintora {

using namespace platform::ui;
namespace log = platform::foundation::log;

namespace {

constexpr const char* kNewProjectEvent = "NEW_PROJECT_CLICKED";
constexpr const char* kSettingsStoryboard = "Settings";
constexpr const char* kSettingsScene = "SettingsViewController";
constexpr const char* kAiArtStoryboard = "AiArt";
constexpr const char* kAiArtScene = "AiArtVC";

void tagNewProject(const char* type) {
    EventTracker::tagEvent(kNewProjectEvent, {{RoutingInfo::kType, type}});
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

void AllProjectViewController::routeThroughPicker(const char* type, RouterProtocolPtr next) {
    auto picker = pickerRouter();
    picker->setNextRouter(std::move(next));
    auto info = RoutingInfo::create();
    info->setValue(type, RoutingInfo::kType);
    picker->routingViewController(shared_from_this(), info);
}

void AllProjectViewController::openTintora() {
    tagNewProject(NewProjectType::kTintora);
    routeThroughPicker(NewProjectType::kTintora,
                       std::make_shared<CropRouter>(std::make_shared<TintoraRouter>()));
}

void AllProjectViewController::openCollage() {
    tagNewProject(NewProjectType::kCollage);
    auto router = std::make_shared<COLPickerRouter>(std::make_shared<CollageRouter>());
    router->routingViewController(shared_from_this(), nullptr);
}

void AllProjectViewController::openPhotoEdit() {
    tagNewProject(NewProjectType::kEdit);
    presentPickerForPhotoEditor();
}

void AllProjectViewController::presentPickerForPhotoEditor() {
    routeThroughPicker(NewProjectType::kEdit,
                       std::make_shared<CropRouter>(std::make_shared<PhotoEditRouter>()));
}

void AllProjectViewController::openDoubleExpo() {
    tagNewProject(NewProjectType::kDoubleExposure);
    routeThroughPicker(NewProjectType::kDoubleExposure,
                       std::make_shared<CropRouter>(std::make_shared<DoubleExposureRouter>()));
}

void AllProjectViewController::openSplitColor() {
    tagNewProject(NewProjectType::kColorSplit);
    routeThroughPicker(NewProjectType::kColorSplit, std::make_shared<ColorSplitRouter>());
}

void AllProjectViewController::openPhotoPop() {
    tagNewProject(NewProjectType::kPhotoPop);
    routeThroughPicker(NewProjectType::kPhotoPop, std::make_shared<PhotoPopRouter>());
}

void AllProjectViewController::openBackgroundBlur() {
    tagNewProject(NewProjectType::kBackgroundBlur);
    routeThroughPicker(NewProjectType::kBackgroundBlur,
                       std::make_shared<CropRouter>(std::make_shared<BackgroundBlurRouter>()));
}

void AllProjectViewController::openColorization() {
    tagNewProject(NewProjectType::kColorization);
    routeThroughPicker(NewProjectType::kColorization, std::make_shared<ColorizationRouter>());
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
