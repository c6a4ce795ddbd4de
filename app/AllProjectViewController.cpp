/*
 * Builds the home screen's views in code, fills the project gallery and the inspirations strip,
 * and reacts to events from the rest of the app. viewDidLoad lays out the views, subscribes to
 * notices and loads the registry; the first viewWillAppear fills both panels; viewDidAppear tells
 * pending storage notices, then turns to a waiting photo file. From then on the registry's
 * callbacks update the gallery, and the notices registered in initNotifications refresh the status
 * bar or try the photo again. Delayed and fetched work holds the screen weakly, while the
 * observers use a raw pointer and depend on their tokens living in the screen.
 */
#include "app/AllProjectViewController.h"

#include "app/LaunchSequenceManager.h"
#include "app/PhotoFileRequest.h"
#include "content/InspirationCollectionView.h"
#include "content/InspirationDataManager.h"
#include "device/DeviceDetector.h"
#include "engagement/InterstitialManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Font.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/PresentationEnd.h"
#include "projects/screens/AllProjectsTransitioningAnimator.h"
#include "projects/screens/ProjectCollectionView.h"
#include "projects/services/ProjectManager.h"
#include "ui/StandardAlerts.h"

#include <algorithm>

namespace tintora {

using namespace platform::ui;
using platform::foundation::Notification;
using platform::foundation::NotificationCenter;
using platform::graphics::ImagePtr;
namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;

namespace {

// The zoom animator reads and clears the home screen's "no flying image" flag.
void installTransitionFlagAccess() {
    // A function-local static runs its initializer once, so constructing a second screen does not
    // install the accessors again. They take the controller as an argument and capture nothing, so
    // they do not depend on the instance that installed them.
    static const bool installed = [] {
        AllProjectsTransitioningAnimator::setHomeScreenFlagAccess(
            {[](ViewController* vc) {
                 // The cast gives null for any other controller, and the flag then reads as false;
                 // the setter below likewise ignores such a controller.
                 auto* home = dynamic_cast<AllProjectViewController*>(vc);
                 return home && home->boolDisableTranxAnimation;
             },
             [](ViewController* vc, bool value) {
                 if (auto* home = dynamic_cast<AllProjectViewController*>(vc))
                     home->setBoolDisableTranxAnimation(value);
             }});
        return true;
    }();
    (void)installed;
}

} // namespace

AllProjectViewController::AllProjectViewController() {
    installTransitionFlagAccess();
}

AllProjectViewController::~AllProjectViewController() = default; // the observer tokens leave the centre

// ---- views and lifecycle

void AllProjectViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(Color::white());
    root->accessibilityIdentifier = "allProjectView";
    // All frames below are worked out once from the bounds at load time. Later size changes are
    // followed only through the autoresizing masks, so each new view needs a mask that suits its
    // edges.
    const Rect b = root->bounds();
    const double top = safeAreaInsets().top;

    // The width leaves room for the 64 point left inset and the menu button. On a screen 400 wide
    // the title spans 64 to 332 and the button starts at 340.
    auto title = Label::create("NewTintora", Rect(64, top + 8, b.width() - 84 - 48, kTopBarHeight - 16));
    title->setFont(platform::graphics::Font::boldSystemFont(24));
    title->autoresizingMask = FlexibleWidth;
    title->accessibilityIdentifier = "appNameLabel";
    root->addSubview(title);

    btnMenu = Button::create(ButtonType::Custom, Rect(b.width() - 16 - 44, top + 4, 44, 44));
    btnMenu->setTitle("\u2630");
    btnMenu->setFont(platform::graphics::Font::systemFont(24));
    btnMenu->setTitleColor(Color(0.2, 0.2, 0.25, 1));
    btnMenu->autoresizingMask = FlexibleLeftMargin;
    btnMenu->accessibilityIdentifier = "btnMenuPressed";
    btnMenu->addTarget([this](Control&) { btnMenuPressed(); }, ControlEventTouchUpInside);
    root->addSubview(btnMenu);

    const double listTop = top + kTopBarHeight;
    // On a pad the panels keep a readable column instead of stretching across the screen
    // (their heights follow their width).
    const bool pad =
        platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad;
    // On a pad 1000 wide the list is min(1000, 620) = 620 wide and starts at x = 190. On one only
    // 500 wide it takes the full 500 and starts at 0.
    const double listW = pad ? std::min(b.width(), kPadLandingListMaxWidth) : b.width();
    landingCV = LandingCV::create(Rect((b.width() - listW) / 2, listTop, listW, b.height() - listTop));
    // With a fixed width and two flexible margins the pad column stays centred when the screen
    // resizes; elsewhere the list stretches with the width.
    landingCV->autoresizingMask =
        pad ? (FlexibleLeftMargin | FlexibleRightMargin | FlexibleHeight) : (FlexibleWidth | FlexibleHeight);
    if (pad) {
        // Title and button were first placed against the screen's edges; here they move to the
        // column's. With the column at 190 to 810, the title spans 258 to 738 and the button 750
        // to 794.
        title->setFrame(Rect(landingCV->frame().minX() + 68, top + 8, listW - 92 - 48, kTopBarHeight - 16));
        btnMenu->setFrame(Rect(landingCV->frame().maxX() - 16 - 44, top + 4, 44, 44));
    }
    // Sibling views stack in the order they are added, so the banner and the inspiration viewer,
    // added later, lie above the list.
    root->addSubview(landingCV);
    buildMenuViews(top);

    // The promotion banner starts hidden; its close button hides it again.
    getTintoraView = View::create(Rect(16, b.height() - 96 - safeAreaInsets().bottom, b.width() - 32, 80));
    getTintoraView->setBackgroundColor(Color(0.13, 0.13, 0.16, 1));
    getTintoraView->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    getTintoraView->accessibilityIdentifier = "getTintoraView";
    getTintoraView->setHidden(true);
    auto close = Button::create(ButtonType::Custom, Rect(getTintoraView->bounds().width() - 40, 4, 36, 36));
    close->setTitle("\u2715");
    close->setTitleColor(Color::white());
    close->autoresizingMask = FlexibleLeftMargin;
    close->accessibilityIdentifier = "closeBannerOfGetTintora";
    close->addTarget([this](Control&) { closeBannerOfGetTintora(); }, ControlEventTouchUpInside);
    getTintoraView->addSubview(close);
    root->addSubview(getTintoraView);

    // Covers the whole screen and is added last; selectedItem also brings it to the front before
    // each use.
    viewSelInspirationContainer = InspirationPreviewer::create(b);
    viewSelInspirationContainer->accessibilityIdentifier = "viewSelInspirationContainer";
    root->addSubview(viewSelInspirationContainer);
}

void AllProjectViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Must come first: the lines below use landingCV and getTintoraView without a null check.
    buildViews();
    initNotifications();
    // shared_from_this needs a shared_ptr that already owns the screen, so this call and the
    // selfAs registrations below cannot move into the constructor.
    LaunchSequenceManager::shareInstance()->presentAnimatedLaunchScreenOn(shared_from_this());
    loadAllSavedProjects();
    ProjectManager::shared().setProjectStateChangeListener(selfAs<ProjectStateChangeListener>());
    landingCV->setLandingCVDelegate(selfAs<LandingCVDelegate>());
    getTintoraView->setCornerRadius(kBannerCornerRadius);
}

void AllProjectViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // This method runs on every return to the screen, but the panels are filled only on the first.
    // Later gallery changes arrive through projectCreatedWithImage and projectDeleted.
    if (!m_filledPanels) {
        m_filledPanels = true;
        initProjectCollectionView();
        initInspirationCollectionView();
    }
    ProjectManager::shared().releaseAllMemory();
}

void AllProjectViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    LaunchSequenceManager::shareInstance()->homeScreenReady();
    // Comes before the photo: while an alert is presented, canOpenPhotoFileNow answers false, so a
    // prepared photo is held until the alert has gone.
    showUnreadableStoreAlertIfNeeded();
    openRequestedPhotoFile();
}

std::string AllProjectViewController::unreadableStoreMessage(const std::string& keptAt,
                                                             const std::string& imagesFolder) {
    using platform::store::PersistentStore;
    // Shared ending of both messages; it starts with the full stop that closes the sentence ending
    // in the kept path.
    const std::string rest =
        ". The images of your projects are still in " + imagesFolder + "; nothing was deleted.";
    // A file from a newer version is described as unchanged and unreadable by this version; every
    // other reason is reported as damage.
    if (PersistentStore::movedAsideReason(keptAt) == PersistentStore::AsideReason::Newer)
        return "The file was written by a newer version of the app, which this version cannot read. It was "
               "kept "
               "aside, unchanged, at " +
               keptAt + rest;
    return "The damaged file was kept aside at " + keptAt + rest;
}

std::string AllProjectViewController::linkedDocumentsMessage(const std::string& documents,
                                                             const std::string& keptAt,
                                                             const std::string& linkedTo) {
    // An empty linkedTo means the target is not known, so both phrases naming it drop out: "...,
    // was a link, which the app does not follow. It was kept aside, unchanged, at <keptAt>.
    // Nothing was deleted."
    return "The folder of your projects' pictures, " + documents +
           (linkedTo.empty() ? std::string(", was a link, which the app does not follow. It")
                             : ", was a link to " + linkedTo + ", which the app does not follow. The link") +
           " was kept aside, unchanged, at " + keptAt +
           (linkedTo.empty() ? std::string() : "; the pictures are still in " + linkedTo) +
           ". Nothing was deleted.";
}

void AllProjectViewController::showUnreadableStoreAlertIfNeeded() {
    // Climbs to the outermost parent, since a screen may be presented over a container of this one
    // rather than over this one itself.
    const ViewController* host = this;
    while (host->parentViewController())
        host = host->parentViewController();
    // Leaves before any notice is taken, because a taken notice with no alert to show it would be
    // lost.
    if (host->presentedViewController()) return; // asked again on the next appearance
    // At most one alert is shown per call, in the order unreadable store, linked folder, saving
    // unavailable. Each branch takes only the notice it is about to tell, so the ones after it
    // stay for a later appearance.
    auto keptAt = ProjectManager::shared().takeUnreadableStoreNotice();
    if (!keptAt) {
        // A link standing for the folder of the projects' pictures was set aside: the projects
        // are listed, but none shows its picture.
        const auto documents = platform::foundation::Sandbox::documents();
        if (auto aside = platform::foundation::Sandbox::takeSetAside(documents)) {
            auto alert = AlertController::create(
                kUnreadableStoreTitle,
                linkedDocumentsMessage(documents.string(), aside->keptAt.string(), aside->linkedTo.string()));
            alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
            alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
            presentViewController(alert, true);
            return;
        }
        // Reached only when neither of the other two notices was waiting.
        if (ProjectManager::shared().takeSavingUnavailableNotice())
            StandardAlerts::showSavingUnavailableAlert(*this,
                                                       ProjectManager::shared().savingUnavailableMessage());
        return;
    }
    auto alert = AlertController::create(
        kUnreadableStoreTitle,
        unreadableStoreMessage(keptAt->string(), platform::foundation::Sandbox::documents().string()));
    alert->overrideUserInterfaceStyle = UserInterfaceStyle::Dark;
    alert->addAction(AlertAction::create("Ok", AlertActionStyle::Default));
    presentViewController(alert, true);
}

void AllProjectViewController::initNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // The callbacks below capture a raw this, so their tokens must stay in m_observers: released
    // with the screen, they end the subscriptions, whereas a token kept elsewhere could let a
    // callback reach a destroyed screen.
    m_observers.push_back(ChildScreenNotice::observeAdded(
        [this](const ChildScreenNotice& notice) { addChildVCToParentVC(notice); }));
    // The child is forgotten first, then the photo is tried, since the screen that left may have
    // been what kept it waiting.
    m_observers.push_back(ChildScreenNotice::observeRemoved([this] {
        removedChildVCFromParentVC();
        openRequestedPhotoFile();
    }));
    m_observers.push_back(PhotoFileRequest::observe([this] { openRequestedPhotoFile(); }));
    // A sheet, the side menu or an alert over this screen leaves without it appearing again: a
    // photo waiting for it opens once nothing is presented over it any more.
    m_observers.push_back(PresentationEnd::observe([this] { openRequestedPhotoFile(); }));
    // Both interstitial notices lead to the same refresh, because prefersStatusBarHidden asks
    // InterstitialManager for the current state instead of relying on which notice came.
    m_observers.push_back(center.addObserver(kNotificationInterstitialDidDismiss, nullptr,
                                             [this](const Notification&) { updateStatusBar(); }));
    m_observers.push_back(center.addObserver(kNotificationInterstitialWillPresent, nullptr,
                                             [this](const Notification&) { updateStatusBar(); }));
}

void AllProjectViewController::loadAllSavedProjects() {
    // The result of the call below is dropped: it is made for its effect of loading the registry
    // early, and the gallery asks for the projects again when it is filled.
    if (m_loadedSavedProjects) return;
    m_loadedSavedProjects = true;
    (void)ProjectManager::shared().allProjets();
}

void AllProjectViewController::closeBannerOfGetTintora() {
    hideBannerOfGetTintora();
}

void AllProjectViewController::hideBannerOfGetTintora() {
    if (getTintoraView) getTintoraView->setHidden(true);
}

// ---- gallery

std::shared_ptr<ProjectCollectionView> AllProjectViewController::projectCV() const {
    // Null until buildViews has made the landing list, so callers check the result before using
    // it.
    return landingCV ? landingCV->getProjectsCV() : nullptr;
}

std::vector<ProjectCVCellModelPtr> AllProjectViewController::cellModelsFromRegistry() const {
    // Paths only: the strip decodes a thumbnail when its cell comes on screen, so a gallery
    // of thousands of projects opens as fast as an empty one.
    const auto& projects = ProjectManager::shared().allProjets();
    // One model per project, in the registry's order; an empty registry gives an empty list.
    std::vector<ProjectCVCellModelPtr> models;
    models.reserve(projects.size());
    // The folder is checked once for the whole gallery, not once for each of its paths.
    const auto documents = platform::foundation::Sandbox::documents();
    for (const auto& project : projects) {
        auto model = ProjectCVCellModel::create();
        model->cellImagePath = project->thumbImagePath(documents);
        model->originalImagePath = project->projectImagePath(documents);
        model->projectType = project->projectType();
        models.push_back(model);
    }
    return models;
}

void AllProjectViewController::initProjectCollectionView() {
    auto cv = projectCV();
    if (!cv) return;
    cv->setProjectColViewDelegate(selfAs<ProjectCollectionViewDelegate>());
    cv->setArrDataSource(cellModelsFromRegistry());
    // The panel is shown only when there is something in it; with no projects its visibility is
    // left as it was.
    if (!cv->arrDataSource.empty()) landingCV->showMyProjectsPanel();
    cv->reloadData();
}

void AllProjectViewController::projectCreatedWithImage(const ImagePtr& image) {
    auto project = ProjectManager::shared().activeProject();
    auto cv = projectCV();
    // The new project is read from the registry's active project, not passed in, so it has to be
    // active before this callback runs. Without it, or before the views exist, the gallery stays
    // unchanged.
    if (!project || !cv) {
        log::warning("AllProjectViewController: a project was announced but none is active");
        return;
    }
    auto model = ProjectCVCellModel::create();
    model->cellImagePath = project->thumbImagePath();
    model->originalImagePath = project->projectImagePath();
    // Gives the cell a picture at its own size, made from the image in hand, besides the thumbnail
    // path.
    model->cellBackupImage = cv->cellSizedImage(image);
    model->projectType = project->projectType();
    // Inserts one cell at the front instead of rebuilding the list, so every existing cell moves
    // up by one index.
    cv->insertItem(model, 0);
    // Selects the cell just inserted, which is at index 0.
    intSelectedProject = 0;
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    // The zoom's rectangle is read half a second later rather than at once after the insertion.
    // The screen is held weakly, so a pending delay neither keeps it alive nor touches it once it
    // is gone.
    dispatch::main().after(kNewProjectRectDelay, [weakSelf] {
        auto self = std::dynamic_pointer_cast<AllProjectViewController>(weakSelf.lock());
        if (!self) return;
        // The strip is looked up again, and the frame is that of whichever cell is first at that
        // moment. Until then rectSelectedImg keeps its previous value.
        if (auto strip = self->projectCV()) self->rectSelectedImg = strip->frameForItemAtIndex(0);
    });
}

void AllProjectViewController::projectDeleted() {
    // The registry has already removed the project: bring the gallery in step with it
    // instead of removing another one.
    auto cv = projectCV();
    if (!cv) return;
    // Rebuilds every model from the registry, so no index of the deleted project is needed and a
    // repeated call gives the same gallery.
    cv->setArrDataSource(cellModelsFromRegistry());
    cv->reloadData();
}

void AllProjectViewController::hideProjectCVForEmptyCell(bool empty) {
    if (!landingCV) return;
    if (empty) {
        landingCV->hideMyProjectsPanel();
    } else {
        landingCV->showMyProjectsPanel();
    }
}

ViewPtr AllProjectViewController::cellAnimationContainerView() {
    return view();
}

// ---- inspirations

void AllProjectViewController::initInspirationCollectionView() {
    if (!landingCV) return;
    auto strip = landingCV->getInspirationCV();
    strip->setCustomDelegate(selfAs<CVInspirationDelegate>());
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    // The answer may come after the screen has gone, so the callback holds it weakly and fetches
    // the strip afresh.
    InspirationDataManager::sharedInstance().getInspirationData(
        [weakSelf](bool success, const std::optional<InspirationDataManager::Models>& models) {
            auto self = std::dynamic_pointer_cast<AllProjectViewController>(weakSelf.lock());
            if (!self || !self->landingCV) return;
            auto cv = self->landingCV->getInspirationCV();
            // A failure, or a success without models, becomes an empty list, which also hides the
            // panel two lines below.
            cv->setArrDataSource(success && models ? *models : InspirationDataManager::Models{});
            cv->reloadData();
            self->hideInspirationForEmptyCell(cv->arrDataSource.empty());
        });
}

void AllProjectViewController::hideInspirationForEmptyCell(bool empty) {
    if (!landingCV) return;
    if (empty) {
        landingCV->hideInspiredPanel();
    } else {
        landingCV->showInspiredPanel();
    }
}

void AllProjectViewController::selectedItem(std::int64_t index, Rect rect,
                                            const InspirationDataModelPtr& model) {
    if (!landingCV || !model || !viewSelInspirationContainer) return;
    auto strip = landingCV->getInspirationCV();
    // Hides the tapped cell while the viewer shows its picture; the closure passed below is what
    // shows it again, so it has to carry the same index.
    strip->hideCell(true, index);
    viewSelInspirationContainer->currentlyRepresentingIndex = index;
    viewSelInspirationContainer->lblTitle->setText(model->strTitle);
    view()->bringSubviewToFront(viewSelInspirationContainer);
    // A weak pointer keeps the viewer's stored closure from holding the strip alive; if the strip
    // has gone, there is no cell left to show again.
    std::weak_ptr<InspirationCollectionView> weakStrip = strip;
    viewSelInspirationContainer->presentInspirationViewerWithImageUrl(
        model->strImageUrl, model->strDescription, rect, [weakStrip, index] {
            if (auto s = weakStrip.lock()) s->hideCell(false, index);
        });
}

// ---- status bar

bool AllProjectViewController::prefersStatusBarHidden() const {
    // An interstitial hides the bar on every device. Otherwise the bar shows only on devices with
    // a notch.
    if (InterstitialManager::sharedInstance().isInterstitialShowing()) return true;
    return !DeviceDetector::hasNotch();
}

void AllProjectViewController::updateStatusBar() {
    // Sets nothing itself: it asks the platform to query the preference again, so any state that
    // preference depends on must be changed before this call.
    setNeedsStatusBarAppearanceUpdate();
}

void AllProjectViewController::addChildVCToParentVC(const ChildScreenNotice& notice) {
    // Stored before the refresh, because childViewControllerForStatusBarHidden returns this
    // pointer.
    vcPresentedAsChild = notice.child;
    updateStatusBar();
}

void AllProjectViewController::removedChildVCFromParentVC() {
    // Cleared before the refresh so that the removed child is no longer returned; this also drops
    // the screen's strong reference to it.
    vcPresentedAsChild = nullptr;
    updateStatusBar();
}

} // namespace tintora
