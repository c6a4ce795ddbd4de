/*
 * Registers, for each screen, a factory under a storyboard name and scene identifier, then gives
 * the editor routers a maker for each of three project kinds. The factories capture nothing, so
 * whatever a screen needs is looked up by name or created inside its factory. Some features
 * register their own scenes through the calls in the middle, and the rest are listed here one by
 * one. A caller therefore has to run this before it asks a storyboard for a screen or reopens a
 * saved project.
 */
#include "app/AppScenes.h"

#include "app/AllProjectViewController.h"
#include "app/AllSideMenu.h"
#include "app/InitialViewController.h"
#include "app/PhotoEditRouter.h"
#include "app/SettingsViewController.h"
#include "app/TintoraRouter.h"
#include "app/VideoLaunchScreenVC.h"
#include "collage/CollageRouter.h"
#include "collage/CollageScenes.h"
#include "content/TNContentDownloadableShopVC.h"
#include "content/VRNArtWorkViewController.h"
#include "effects/editors/EffectsScenes.h"
#include "engagement/EngagementScenes.h"
#include "mediapicker/AlbumPickerTableViewController.h"
#include "mediapicker/PhotoManager.h"
#include "mediapicker/PickerStoryboard.h"
#include "photoeditor/PhotoEditorScenes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "routing/EditorRouters.h"
#include "routing/ProjectType.h"
#include "selectivecolor/SelectiveColorScenes.h"
#include "serverprocessing/ServerProcessingScenes.h"

namespace tintora {

using namespace platform::ui;

void AppScenes::registerAll() {
    Storyboard::registerScene(kMainStoryboard, InitialViewController::kSceneIdentifier,
                              [] { return make<InitialViewController>(); });
    // The first screen is fetched through the storyboard instead of being made directly, so a
    // later replacement of the InitialViewController scene also reaches the navigation root. If
    // the main storyboard is not found, the navigation controller is created with a null first
    // screen.
    Storyboard::registerScene(kMainStoryboard, kRootNavigationScene, [] {
        auto main = Storyboard::storyboardWithName(kMainStoryboard);
        auto first =
            main ? main->instantiateViewControllerWithIdentifier(InitialViewController::kSceneIdentifier)
                 : nullptr;
        // The cast to the base pointer gives the lambda the general view controller type as its
        // return type, not the navigation controller's own.
        return std::static_pointer_cast<ViewController>(NavigationController::create(first));
    });
    // The storyboard opens with the navigation scene, not with InitialViewController itself, so
    // the first screen arrives already wrapped in a navigation controller.
    Storyboard::setInitialScene(kMainStoryboard, kRootNavigationScene);
    Storyboard::registerScene(AllProjectViewController::kStoryboardName,
                              AllProjectViewController::kSceneIdentifier,
                              [] { return make<AllProjectViewController>(); });
    // Both launch identifiers build the same class, so a caller may ask for either one, and the
    // registration itself makes no difference between them.
    for (const char* scene :
         {VideoLaunchScreenVC::kSceneIdentifier, VideoLaunchScreenVC::kPadSceneIdentifier})
        Storyboard::registerScene(VideoLaunchScreenVC::kStoryboardName, scene,
                                  [] { return make<VideoLaunchScreenVC>(); });
    Storyboard::registerScene(SettingsViewController::kStoryboardName,
                              SettingsViewController::kSceneIdentifier,
                              [] { return make<SettingsViewController>(); });
    Storyboard::registerScene(AllSideMenu::kStoryboardName, AllSideMenu::kSceneIdentifier,
                              [] { return make<AllSideMenu>(); });
    SelectiveColorScenes::registerAll();
    EffectsScenes::registerAll();
    PhotoEditorScenes::registerAll();
    VRNArtWorkViewController::registerScenes();
    TNContentDownloadableShopVC::registerScenes();
    CollageScenes::registerAll();
    ServerProcessingScenes::registerAll();
    EngagementScenes::registerAll();
    // The picker's album list over the library's photo albums, as a host would show it: no
    // screen of the app opens it (the picker browses albums through its slide bar).
    Storyboard::registerScene(kPickerPagesStoryboard,
                              mediapicker::AlbumPickerTableViewController::kSceneIdentifier, [] {
                                  // Photos only; the albums are fetched when the library is open to the app.
                                  auto manager = mediapicker::PhotoManager::photoManagerWithType(1, nullptr);
                                  return std::static_pointer_cast<ViewController>(
                                      mediapicker::AlbumPickerTableViewController::initWithStoryBoard(
                                          mediapicker::PickerStoryboard::create(), manager, nullptr));
                              });
    // Reopening a saved project reaches each editor through its router.
    EditorRouters::setMaker(ProjectTypeTintora, [] { return std::make_shared<TintoraRouter>(); });
    // Like the other makers, this one creates a new router on each call, so two reopened projects
    // do not share a router object.
    EditorRouters::setMaker(ProjectTypePhotoEditor, [] { return std::make_shared<PhotoEditRouter>(); });
    EditorRouters::setMaker(ProjectTypeCollage, [] { return std::make_shared<CollageRouter>(); });
}

} // namespace tintora
