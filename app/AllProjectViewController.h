#pragma once
// The home screen: the landing list with the tools, the quick tools, the saved-project
// gallery and the inspirations. It turns each tool tap into an analytics event and a
// router chain that picks a photo and opens the tool's editor, keeps the gallery in step
// with the project registry, hosts the project detail screen over itself with a zoom from
// the gallery cell, and decides whether the status bar shows.
//
// The class is split by aspect: AllProjectViewController.cpp (views, lifecycle, gallery,
// inspirations, status bar), +Detail.cpp (the detail screen and the zoom transition
// hooks), +Tools.cpp (the tool openers, the menu and the AI-art screen).

#include "app/ChildScreenNotice.h"
#include "app/LandingCV.h"
#include "app/LandingCVDelegate.h"
#include "content/CVInspirationDelegate.h"
#include "content/InspirationPreviewer.h"
#include "engagement/InterstitialNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/ProjectCVCellModel.h"
#include "projects/screens/ProjectCollectionViewDelegate.h"
#include "projects/screens/ProjectsHomeScreen.h"
#include "projects/screens/SelectedProjectVCProtocol.h"
#include "projects/services/ProjectStateChangeListener.h"
#include "routing/NewProjectType.h"
#include "routing/RouterProtocol.h"
#include "ui/ProjectTransitioningProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class ALLPickerRouter;
class AllSideMenuPresenter;
class NavigationDrawerPresenter;
class ProjectCollectionView;
class SelectedProjectViewController;

class AllProjectViewController : public platform::ui::ViewController,
                                 public ProjectsHomeScreen,
                                 public LandingCVDelegate,
                                 public ProjectStateChangeListener,
                                 public ProjectCollectionViewDelegate,
                                 public SelectedProjectVCProtocol,
                                 public ProjectTransitioningProtocol,
                                 public CVInspirationDelegate {
public:
    static constexpr const char* kStoryboardName = "AllProjectsVC";
    static constexpr const char* kSceneIdentifier = "NewAllProjectViewController";

    static constexpr const char* kNotificationInterstitialDidDismiss = InterstitialNotifications::kDidDismiss;
    static constexpr const char* kNotificationInterstitialWillPresent =
        InterstitialNotifications::kWillPresent;

    static constexpr double kBannerCornerRadius = 16;
    // The detail screen's corner radius per height of the selected thumbnail (2/15).
    static constexpr double kDetailCornerRadiusFactor = 0.13333333333333333;
    // Delay before the new first gallery cell's rectangle is taken.
    static constexpr double kNewProjectRectDelay = 0.5;
    // Shown once after a launch whose store of saved projects could not be read.
    static constexpr const char* kUnreadableStoreTitle = "Your saved projects could not be read.";
    static std::string unreadableStoreMessage(const std::string& keptAt, const std::string& imagesFolder);
    // The same alert's message when the folder of the projects' pictures was a link (set aside
    // unfollowed, so the projects show no picture): where the link went and where it led.
    static std::string linkedDocumentsMessage(const std::string& documents, const std::string& keptAt,
                                              const std::string& linkedTo);
    static constexpr double kTopBarHeight = 52;
    static constexpr double kPadLandingListMaxWidth = 620;

    AllProjectViewController();
    ~AllProjectViewController() override;
    std::string className() const override { return "AllProjectViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- outlets and properties
    std::shared_ptr<LandingCV> landingCV;
    std::shared_ptr<platform::ui::View> getTintoraView;
    std::shared_ptr<InspirationPreviewer> viewSelInspirationContainer;
    std::shared_ptr<platform::ui::Button> btnMenu;
    // Made on first use and kept; every tool opener replaces its next router.
    std::shared_ptr<ALLPickerRouter> pickerRouter();
    RouterProtocolPtr editProjectRouter;
    std::shared_ptr<SelectedProjectViewController> selectedProjectVC;
    bool boolDisableTranxAnimation = false;
    void setBoolDisableTranxAnimation(bool disable) override { boolDisableTranxAnimation = disable; }
    bool transitionAnimationDisabled() const override { return boolDisableTranxAnimation; }
    std::shared_ptr<SelectedProjectViewController> projectDetailScreen() const override {
        return selectedProjectVC;
    }

    // ---- instance state
    std::int64_t intSelectedProject = 0;
    platform::ui::Rect rectSelectedImg;
    platform::ui::ViewControllerPtr vcPresentedAsChild;

    // ---- tool openers (LandingCVDelegate)
    void openTintora() override;
    void openCollage() override;
    void openPhotoEdit() override;
    void openDoubleExpo() override;
    void openSplitColor() override;
    void openPhotoPop() override;
    void openBackgroundBlur() override;
    void openColorization() override;
    void openAIArt() override;
    void presentPickerForPhotoEditor();
    // Presents the settings screen when it is registered.
    void btnMenuPressed();
    // The navigation drawer: a swipe from the left edge opens it (made on first use).
    void openNavigationDrawer();
    std::shared_ptr<NavigationDrawerPresenter> drawerPresenter;
    // The side menu, from the button at the top left; the presenter hands out its animators.
    void btnSideMenuPressed();
    std::shared_ptr<platform::ui::Button> btnSideMenu;
    std::shared_ptr<AllSideMenuPresenter> sideMenuPresenter;
    void closeBannerOfGetTintora();
    void hideBannerOfGetTintora();

    // ---- project registry listener
    void projectCreatedWithImage(const platform::graphics::ImagePtr& image) override;
    void projectDeleted() override;

    // ---- gallery delegate
    void selectedProjectNo(std::int64_t index, platform::graphics::Rect rect) override;
    void hideProjectCVForEmptyCell(bool empty) override;
    platform::ui::ViewPtr cellAnimationContainerView() override;
    void updateCellPositionToVisible(ProjectCollectionViewCell* cell) override { (void)cell; }

    // ---- detail screen protocol
    platform::ui::Rect getTransitioningImageRect() override { return rectSelectedImg; }
    void actionAfterFinishTransition() override;
    void actionForDeleteProject() override;
    void presentNextControllerProjectNumber(long projectNumber) override;
    void showSettingAlert(const platform::ui::ViewControllerPtr& viewController) override;

    // ---- the detail screen and the save flow
    void loadSingleProjectViewWithAnimation(bool animated, const platform::graphics::ImagePtr& image,
                                            bool autoSave);
    void presentProjectSelectionView(bool flag, const platform::graphics::ImagePtr& image) override;
    void removeProjectSelectionView(bool animated) override;
    void reloadCurrentCell();

    // ---- zoom transition hooks
    std::shared_ptr<TransitioningProperty> getFromTransitionView() override;
    std::shared_ptr<TransitioningProperty> getToTransitionView() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;

    // ---- inspirations delegate
    void selectedItem(std::int64_t index, platform::graphics::Rect rect,
                      const InspirationDataModelPtr& model) override;
    void hideInspirationForEmptyCell(bool empty) override;
    void updateCellToVisible(InspirationCollectionViewCell* cell) override { (void)cell; }

    // ---- status bar
    bool prefersStatusBarHidden() const override;
    platform::ui::ViewControllerPtr childViewControllerForStatusBarHidden() const {
        return vcPresentedAsChild;
    }
    void updateStatusBar();
    void addChildVCToParentVC(const ChildScreenNotice& notice);
    void removedChildVCFromParentVC();

    // ---- set-up steps (each runs once for the screen, which lives for the whole run)
    void initNotifications();
    void loadAllSavedProjects();
    void initProjectCollectionView();
    void initInspirationCollectionView();

    std::shared_ptr<ProjectCollectionView> projectCV() const;
    // Tells the user, once, that the saved projects could not be read and where the
    // damaged file was kept.
    void showUnreadableStoreAlertIfNeeded();

private:
    void buildViews();
    // The drawer's edge strip and the side menu's button (AllProjectViewController+Menus.cpp).
    void buildMenuViews(double top);
    std::vector<ProjectCVCellModelPtr> cellModelsFromRegistry() const;
    void routeThroughPicker(NewProjectType type, RouterProtocolPtr next);
    // A photo file handed to the app (PhotoFileRequest.h) opens in the selective-colour
    // editor once this screen is on top, as a photo picked for it would.
    void openRequestedPhotoFile();
    bool canOpenPhotoFileNow();
    RouterProtocolPtr m_photoFileRouter;
    bool m_readingPhotoFile = false; // a photo handed to the app is being prepared
    // What a prepared photo does (open the editor, or tell it cannot be read) when it was
    // ready while this screen was covered: done at the next appearance.
    std::function<void()> m_photoFileOutcome;
    template <class T> std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    std::shared_ptr<ALLPickerRouter> m_pickerRouter;
    std::vector<platform::foundation::ObserverToken> m_observers;
    bool m_loadedSavedProjects = false;
    bool m_filledPanels = false;
};

} // namespace tintora
