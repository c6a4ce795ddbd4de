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
    Storyboard::registerScene(kMainStoryboard, kRootNavigationScene, [] {
        auto main = Storyboard::storyboardWithName(kMainStoryboard);
        auto first =
            main ? main->instantiateViewControllerWithIdentifier(InitialViewController::kSceneIdentifier)
                 : nullptr;
        return std::static_pointer_cast<ViewController>(NavigationController::create(first));
    });
    Storyboard::setInitialScene(kMainStoryboard, kRootNavigationScene);
    Storyboard::registerScene(AllProjectViewController::kStoryboardName,
                              AllProjectViewController::kSceneIdentifier,
                              [] { return make<AllProjectViewController>(); });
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
    // Reopening a saved project reaches each editor through its router.
    EditorRouters::setMaker(ProjectTypeTintora, [] { return std::make_shared<TintoraRouter>(); });
    EditorRouters::setMaker(ProjectTypePhotoEditor, [] { return std::make_shared<PhotoEditRouter>(); });
    EditorRouters::setMaker(ProjectTypeCollage, [] { return std::make_shared<CollageRouter>(); });
}

} // namespace tintora
