#include "mediapicker/VRNMediaPickerController.h"

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/DLBottomTrackerView.h"
#include "mediapicker/DLTitleBarItemView.h"
#include "mediapicker/ImageBundleInfo.h"
#include "mediapicker/PickerColorCategory.h"
#include "mediapicker/PickerViewCategory.h"
#include "platform/foundation/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"

#include <cstdio>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

namespace {
constexpr double kPickerTitleRow = 44;
constexpr double kPickerSlideBarHeight = 44;
constexpr double kPickerBannerHeight = 108;
const gfx::Color kPickerPink = gfx::Color::fromBytes(236, 0, 140);
} // namespace

std::shared_ptr<VRNMediaPickerController> VRNMediaPickerController::mediaPickerController(
    std::int64_t type, const std::shared_ptr<VRNMediaPickerControllerDelegate>& delegate) {
    auto board = PickerStoryboard::create();
    auto picker = std::dynamic_pointer_cast<VRNMediaPickerController>(
        board->instantiateViewController("VRNMediaPickerController"));
    if (!picker) return nullptr;
    picker->pickerStoryboard = board;
    picker->mediaType = type;
    picker->pickerControllerDelegate = delegate;
    picker->iImageLimit = 1;
    picker->imageSize = ph::kImageManagerMaximumSize;
    return picker;
}

std::string VRNMediaPickerController::titleFor(std::int64_t type, std::int64_t pickerType,
                                               const std::string& scene) {
    std::string title = scene;
    if (type == 2) title = "Select Video";
    if (type == 1) title = "Select Photo";
    if (pickerType == 1) title = "Select Photos";
    if (pickerType == 2) title = "Replace Photo";
    return title;
}

std::string VRNMediaPickerController::getFormattedText(std::int64_t count, const std::string& suffix) {
    char buf[128];
    if (count == 0)
        std::snprintf(buf, sizeof buf, "No %ss", suffix.c_str());
    else if (count == 1)
        std::snprintf(buf, sizeof buf, "%ld %s", static_cast<long>(count), suffix.c_str());
    else
        std::snprintf(buf, sizeof buf, "%ld %ss", static_cast<long>(count), suffix.c_str());
    return buf;
}

double VRNMediaPickerController::topBarHeightNow() const {
    return effectView ? effectView->frame().height() : 0;
}

double VRNMediaPickerController::bottomBarHeight() const {
    return viewBottomBar ? viewBottomBar->frame().height() : 0;
}

void VRNMediaPickerController::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    auto button = [&](const std::string& id, auto action) {
        auto b = ui::Button::create(ui::ButtonType::System);
        b->accessibilityIdentifier = id;
        b->addTarget(
            [self, action](ui::Control&) {
                if (auto s = self()) action(*s);
            },
            ui::ControlEventTouchUpInside);
        return b;
    };
    const double screenH = root->bounds().height();
    const double safeTop = ui::DeviceProfile::current().safeAreaInsets.top;
    const double safeBottom = ui::DeviceProfile::current().safeAreaInsets.bottom;

    viewContainer = ui::View::create(root->bounds());
    viewContainer->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->addSubview(viewContainer);

    slideView = ui::PagingSlideView::create(root->bounds());
    slideView->accessibilityIdentifier = "slideView";
    slideView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->addSubview(slideView);

    effectView = ui::VisualEffectView::create(
        ui::BlurEffectStyle::ExtraLight,
        gfx::Rect(0, 0, root->bounds().width(), safeTop + kPickerTitleRow + kPickerSlideBarHeight));
    effectView->accessibilityIdentifier = "effectView";
    effectView->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(effectView);
    lblTitle = ui::Label::create("Select Media");
    lblTitle->setFont(gfx::Font::boldSystemFont(17));
    lblTitle->setTextAlignment(ui::TextAlignment::Center);
    lblTitle->accessibilityIdentifier = "lblTitle";
    effectView->addSubview(lblTitle);
    btnCancel = button("btnCancelPressed", [](VRNMediaPickerController& s) { s.btnCancelPressed(); });
    btnCancel->setImage(ImageBundleInfo::vrn_imageWithName("IMP_close"));
    effectView->addSubview(btnCancel);
    btnCamera = button("btnCameraPressed", [](VRNMediaPickerController& s) { s.btnCameraPressed(); });
    btnCamera->setImage(ImageBundleInfo::vrn_imageWithName("IMP_camera"));
    effectView->addSubview(btnCamera);
    btnSelectAll =
        button("btnSelectAllPressed", [](VRNMediaPickerController& s) { s.btnSelectAllPressed(); });
    btnSelectAll->setTitle("Select All");
    btnSelectAll->setTitleColor(kPickerPink);
    btnSelectAll->setFont(gfx::Font::systemFont(13, gfx::FontWeight::Semibold));
    effectView->addSubview(btnSelectAll);
    slideBarView = ui::make<DLSlideBarView>(gfx::Rect(0, 0, root->bounds().width(), kPickerSlideBarHeight));
    slideBarView->accessibilityIdentifier = "slideBarView";
    effectView->addSubview(slideBarView);

    activityImageLoading = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large);
    activityImageLoading->accessibilityIdentifier = "activityImageLoading";
    root->addSubview(activityImageLoading);

    viewAccessContainer = ui::View::create(root->bounds());
    viewAccessContainer->accessibilityIdentifier = "viewAccessContainer";
    viewAccessContainer->setBackgroundColor(gfx::Color::white());
    viewAccessContainer->setHidden(true);
    root->addSubview(viewAccessContainer);
    auto panelLabel = [](const std::string& id, double size, bool bold) {
        auto l = ui::Label::create();
        l->setFont(bold ? gfx::Font::boldSystemFont(size) : gfx::Font::systemFont(size));
        l->setTextColor(gfx::Color::fromBytes(69, 92, 102));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setNumberOfLines(0);
        l->accessibilityIdentifier = id;
        return l;
    };
    lblAllowAccess1 = panelLabel("lblAllowAccess1", 18, true);
    lblAllowAccess2 = panelLabel("lblAllowAccess2", 15, false);
    lblAllowAccess3 = panelLabel("lblAllowAccess3", 15, false);
    for (auto& l : {lblAllowAccess1, lblAllowAccess2, lblAllowAccess3})
        viewAccessContainer->addSubview(l);
    btnAllowAccess = button("btnAllowAccess", [](VRNMediaPickerController& s) { s.btnAllowAccessPressed(); });
    btnAllowAccess->setTitle("Allow Access");
    btnAllowAccess->setTitleColor(gfx::Color::white());
    btnAllowAccess->setBackgroundColor(kPickerPink);
    viewAccessContainer->addSubview(btnAllowAccess);

    viewNoPhotos = ui::View::create(root->bounds());
    viewNoPhotos->accessibilityIdentifier = "viewNoPhotos";
    viewNoPhotos->setBackgroundColor(gfx::Color::white());
    viewNoPhotos->setHidden(true);
    root->addSubview(viewNoPhotos);
    lblNoPhotos1 = panelLabel("lblNoPhotos1", 18, true);
    lblNoPhotos1->setText("No Media in the library.");
    lblNoPhotos2 = panelLabel("lblNoPhotos2", 15, false);
    lblNoPhotos2->setText("Photos you take or save will show here.");
    viewNoPhotos->addSubview(lblNoPhotos1);
    viewNoPhotos->addSubview(lblNoPhotos2);

    const double side = SelectedMediaCollectionView::itemSide(
        root->bounds().width(), ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad);
    const double stripH = side + 10;
    const double barH = stripH + 20 + safeBottom;
    viewBottomBar = ui::VisualEffectView::create(ui::BlurEffectStyle::ExtraLight,
                                                 gfx::Rect(0, screenH, root->bounds().width(), barH));
    viewBottomBar->accessibilityIdentifier = "viewBottomBar";
    root->addSubview(viewBottomBar);
    viewEffectContainer = ui::View::create(gfx::Rect(8, 10, root->bounds().width() - 16, stripH));
    viewEffectContainer->accessibilityIdentifier = "viewEffectContainer";
    viewBottomBar->addSubview(viewEffectContainer);
    selectedMediaCollectionView = SelectedMediaCollectionView::create(
        gfx::Rect(0, 0, viewEffectContainer->bounds().width() - 88, stripH));
    viewEffectContainer->addSubview(selectedMediaCollectionView);
    viewbtnImportContainer =
        ui::View::create(gfx::Rect(viewEffectContainer->bounds().width() - 84, (stripH - 44) / 2, 76, 44));
    viewbtnImportContainer->setAlpha(0);
    viewEffectContainer->addSubview(viewbtnImportContainer);
    addView = ui::View::create(viewbtnImportContainer->bounds());
    addView->setBackgroundColor(kPickerPink);
    viewbtnImportContainer->addSubview(addView);
    lblAdd = ui::Label::create("ADD");
    lblAdd->setFont(gfx::Font::boldSystemFont(14));
    lblAdd->setTextColor(gfx::Color::white());
    lblAdd->setTextAlignment(ui::TextAlignment::Center);
    lblAdd->setFrame(gfx::Rect(0, 4, 76, 20));
    addView->addSubview(lblAdd);
    lblCount = ui::Label::create();
    lblCount->setFont(gfx::Font::systemFont(11));
    lblCount->setTextColor(gfx::Color::white());
    lblCount->setTextAlignment(ui::TextAlignment::Center);
    lblCount->setFrame(gfx::Rect(0, 22, 76, 16));
    lblCount->accessibilityIdentifier = "lblCount";
    addView->addSubview(lblCount);
    btnDone = button("btnDonePressed", [](VRNMediaPickerController& s) { s.btnDonePressed(); });
    btnDone->setFrame(viewbtnImportContainer->bounds());
    btnDone->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->touchDown();
        },
        ui::ControlEventTouchDown);
    btnDone->addTarget(
        [self](ui::Control&) {
            if (auto s = self()) s->touchUp();
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
    viewbtnImportContainer->addSubview(btnDone);

    viewPhotoLimitationWarning =
        ui::View::create(gfx::Rect(0, -kPickerBannerHeight, root->bounds().width(), kPickerBannerHeight));
    viewPhotoLimitationWarning->accessibilityIdentifier = "viewPhotoLimitationWarning";
    viewPhotoLimitationWarning->setHidden(true);
    root->addSubview(viewPhotoLimitationWarning);
    lblLimitationWarning = ui::Label::create();
    lblLimitationWarning->setFont(gfx::Font::boldSystemFont(15));
    lblLimitationWarning->setTextColor(gfx::Color::white());
    lblLimitationWarning->setTextAlignment(ui::TextAlignment::Center);
    lblLimitationWarning->accessibilityIdentifier = "lblLimitationWarning";
    lblLimitationWarning->setFrame(gfx::Rect(16, kPickerBannerHeight - 44, root->bounds().width() - 32, 36));
    viewPhotoLimitationWarning->addSubview(lblLimitationWarning);
}

void VRNMediaPickerController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    if (topBarHeight != 0) {
        gfx::Rect f = effectView->frame();
        f.size.height = topBarHeight;
        effectView->setFrame(f);
        const double y = topBarHeight - 40;
        viewNoPhotos->setFrame(gfx::Rect(0, y, root->bounds().width(), root->bounds().height() - y));
    }
    styleScene();
    lblAllowAccess1->setText("This app cannot access your photos");
    lblAllowAccess2->setText("Please go to Settings and turn on");
    lblAllowAccess3->setText("access to your photos");
    if (mediaType == 1) lblNoPhotos1->setText("No Photos in the library.");
    if (mediaType == 2) lblNoPhotos1->setText("No Videos in the library.");
    auto self = std::static_pointer_cast<VRNMediaPickerController>(shared_from_this());
    selectedMediaCollectionView->customDelegate =
        std::static_pointer_cast<SelectedMediaCollectionViewDelegate>(self);
    if (auto d = pickerControllerDelegate.lock()) d->mediaPickerWillStartLoading();
    m_loading = true;
    photoManager =
        PhotoManager::photoManagerWithType(mediaType, std::static_pointer_cast<PhotoManagerDelegate>(self));
    m_loading = false;
    if (auto d = pickerControllerDelegate.lock()) d->mediaPickerDidEndLoading();
    loadMedia();
    viewProgress = PickerDownloadProgress::initWithParentView(root);
    viewProgress->customDelegate = std::static_pointer_cast<PickerDownloadProgressDelegate>(self);
    viewProgress->setHidden(true);
    viewProgress->lblHeader1->setText("IMPORTING");
    viewProgress->lblHeader2->setText("from library");
    lblTitle->setText(titleFor(mediaType, pickerType, lblTitle->text()));
    if (pickerType == 2) {
        const gfx::Rect c = btnCancel->frame();
        btnCancel->setFrame(btnCamera->frame());
        btnCamera->setFrame(c);
        btnCancel->setImage(nullptr);
        btnCancel->setBackgroundImage(ImageBundleInfo::vrn_imageWithName("IMP_tick"));
    }
    PickerViewCategory::vrn_setGradientColor(*viewPhotoLimitationWarning,
                                             PickerColorCategory::colorWithHexaValue("EC008C", 1),
                                             PickerColorCategory::colorWithHexaValue("FC6767", 1), false);
    btnCamera->setHidden(true);
    layoutScene();
}

void VRNMediaPickerController::styleScene() {
    addView->setCornerRadius(3);
    addView->setClipsToBounds(true);
    selectedMediaCollectionView->setSelectedMedia(selectedMedia);
    viewEffectContainer->setCornerRadius(20);
    viewEffectContainer->setClipsToBounds(false);
    viewEffectContainer->setBackgroundColor(gfx::Color::white());
    viewEffectContainer->shadow.color = gfx::Color::black();
    viewEffectContainer->shadow.offset = {0, 0};
    viewEffectContainer->shadow.opacity = 0.1;
    viewEffectContainer->shadow.radius = 5;
    btnAllowAccess->setCornerRadius(8);
    btnAllowAccess->setClipsToBounds(true);
}

void VRNMediaPickerController::layoutScene() {
    auto root = view();
    const gfx::Rect b = root->bounds();
    const double topH = topBarHeightNow();
    const double safeTop = ui::DeviceProfile::current().safeAreaInsets.top;
    const double titleY = std::max(safeTop, topH - kPickerSlideBarHeight - kPickerTitleRow);
    lblTitle->setFrame(gfx::Rect(90, titleY, b.width() - 180, kPickerTitleRow));
    btnCancel->setFrame(gfx::Rect(8, titleY, 44, kPickerTitleRow));
    btnCamera->setFrame(gfx::Rect(b.width() - 52, titleY, 44, kPickerTitleRow));
    btnSelectAll->setFrame(gfx::Rect(b.width() - 96, titleY, 88, kPickerTitleRow));
    if (pickerType == 2) {
        const gfx::Rect c = btnCancel->frame();
        btnCancel->setFrame(btnCamera->frame());
        btnCamera->setFrame(c);
    }
    slideBarView->setFrame(gfx::Rect(0, topH - kPickerSlideBarHeight, b.width(), kPickerSlideBarHeight));
    const double ah = activityImageLoading->frame().height();
    activityImageLoading->setCenter({b.width() / 2, (b.height() - topH) / 2 + topH - ah / 2 + ah / 2});
    viewAccessContainer->setFrame(gfx::Rect(0, topH, b.width(), b.height() - topH));
    const double cy = viewAccessContainer->bounds().height() / 2;
    lblAllowAccess1->setFrame(gfx::Rect(20, cy - 90, b.width() - 40, 26));
    lblAllowAccess2->setFrame(gfx::Rect(20, cy - 56, b.width() - 40, 22));
    lblAllowAccess3->setFrame(gfx::Rect(20, cy - 34, b.width() - 40, 22));
    btnAllowAccess->setFrame(gfx::Rect(b.width() / 2 - 80, cy + 10, 160, 44));
    const double ny = viewNoPhotos->bounds().height() / 2;
    lblNoPhotos1->setFrame(gfx::Rect(20, ny - 30, b.width() - 40, 26));
    lblNoPhotos2->setFrame(gfx::Rect(20, ny, b.width() - 40, 22));
}

void VRNMediaPickerController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    layoutScene();
}

void VRNMediaPickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto d = pickerControllerDelegate.lock())
        if (auto hide = d->shouldHideCancelBtn()) btnCancel->setHidden(*hide);
}

void VRNMediaPickerController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    ++m_bannerGeneration;
    m_bannerShowing = false;
    if (timer) timer->invalidate();
    viewPhotoLimitationWarning->setHidden(true);
}

void VRNMediaPickerController::loadMedia() {
    const auto status = ph::PhotoLibrary::authorizationStatus();
    const bool panelHidden = status == ph::AuthorizationStatus::Authorized ||
                             status == ph::AuthorizationStatus::Limited ||
                             status == ph::AuthorizationStatus::NotDetermined;
    viewAccessContainer->setHidden(panelHidden);
    if (!panelHidden) activityImageLoading->stopAnimating();
    if (!photoManager || m_loading) return;
    if (status != ph::AuthorizationStatus::Authorized && status != ph::AuthorizationStatus::Limited) return;
    buildAlbumPages();
    lblLimitationWarning->setText(std::to_string(iImageLimit) + " items at a time.");
}

void VRNMediaPickerController::btnAllowAccessPressed() {
    auto& app = ui::Application::shared();
    if (app.canOpenURL(CameraPresenter::kOpenSettingsURLString))
        app.openURL(CameraPresenter::kOpenSettingsURLString);
}

void VRNMediaPickerController::btnCancelPressed() {
    if (auto d = pickerControllerDelegate.lock()) d->dismissMediaPicker(this);
}

std::optional<std::string> VRNMediaPickerController::getAdUnitForHost() {
    auto d = pickerControllerDelegate.lock();
    return d ? d->mediaPickerGetAdUnit() : std::nullopt;
}

bool VRNMediaPickerController::shouldShowAd() {
    auto d = pickerControllerDelegate.lock();
    return d ? d->mediaPickershouldShowAd().value_or(false) : false;
}

// ---- PhotoManagerDelegate

void VRNMediaPickerController::userAuthorized(bool authorized) {
    lblAllowAccess1->setText("This app cannot access your photos");
    lblAllowAccess2->setText("Please go to Settings and turn on");
    lblAllowAccess3->setText("access to your photos");
    const auto status = ph::PhotoLibrary::authorizationStatus();
    viewAccessContainer->setHidden(status == ph::AuthorizationStatus::Authorized ||
                                   status == ph::AuthorizationStatus::Limited ||
                                   status == ph::AuthorizationStatus::NotDetermined);
    if (authorized) loadMedia();
}

void VRNMediaPickerController::firstTimeAuthorization() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
            s->viewAccessContainer->setHidden(true);
    });
}

void VRNMediaPickerController::userAccessFirstTime() {
    loadMedia();
}

void VRNMediaPickerController::showEmptyMediaWarning() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        s->viewNoPhotos->setHidden(false);
        s->btnSelectAll->setHidden(true);
    });
}

void VRNMediaPickerController::hideEmptyMediaWarning() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        s->viewNoPhotos->setHidden(true);
        // Replacing takes one photo at a time: no "Select All" there.
        s->btnSelectAll->setHidden(s->pickerType == 2);
    });
}

void VRNMediaPickerController::didEndStartFetchingAssets() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
            s->activityImageLoading->stopAnimating();
    });
}

void VRNMediaPickerController::photoLibraryChanged(const ph::Change&) {
    reloadAlbumList();
}

void VRNMediaPickerController::reloadPhotoCollection(const ph::Change& change) {
    // A picked item that left the library is dropped even when no album came or went.
    dropVanishedPicks();
    if (auto page = visiblePage()) page->photoLibraryDidChange(change);
}

// ---- pages

std::shared_ptr<MediaCollectionViewController> VRNMediaPickerController::visiblePage() const {
    return slideView
               ? std::dynamic_pointer_cast<MediaCollectionViewController>(slideView->visibleViewController())
               : nullptr;
}

void VRNMediaPickerController::buildAlbumPages() {
    auto self = std::static_pointer_cast<VRNMediaPickerController>(shared_from_this());
    if (!m_pagesBuilt) {
        m_pagesBuilt = true;
        slideView->setDataSource(std::static_pointer_cast<ui::PagingSlideViewDataSource>(self));
        slideView->setDelegate(std::static_pointer_cast<ui::PagingSlideViewDelegate>(self));
        slideView->baseViewController = this;
        slideBarView->delegate = std::static_pointer_cast<DLSlideBarViewDelegate>(self);
    }
    std::int64_t index =
        strCrrntAlbumIdentifier.empty() ? 0 : photoManager->findAlbumNo(strCrrntAlbumIdentifier);
    if (index < 0) index = 0;
    slideView->resetIndex();
    auto config = std::make_shared<DLTitleBarItemConfiguration>();
    config->itemNormalFont = gfx::Font::systemFont(12);
    config->itemSelectionFont = gfx::Font::systemFont(12);
    config->itemNormalColor = gfx::Color::white(125 / 255.0);
    config->itemSelectedColor = gfx::Color::white(56 / 255.0);
    arrAlbums.clear();
    for (const auto& album : photoManager->albumList)
        arrAlbums.push_back(
            DLTitleBarItemView::initWithFrame(gfx::Rect(0, 0, 150, 44), album->strAlbumName, config));
    slideBarView->setBarItemViewArray(arrAlbums);
    auto tracker = ui::make<DLBottomTrackerView>(gfx::Rect(0, 0, 10, 20));
    tracker->bottomPadding = 20;
    tracker->setBackgroundColor(gfx::Color::white());
    tracker->shadow.opacity = 0.12;
    tracker->shadow.offset = {0, 1};
    tracker->shadow.radius = 3;
    slideBarView->setTrackerView(tracker);
    slideBarView->rebuildTabbar();
    if (index < photoManager->getAlbumCount()) {
        slideView->selectIndex(static_cast<int>(index));
        slideBarView->setSelectedIndex(index);
        if (auto album = photoManager->getAlbumModelAtIndex(index))
            strCrrntAlbumIdentifier = album->localIdentifier;
    }
}

int VRNMediaPickerController::numberOfPagesInSlideView(ui::PagingSlideView*) {
    return photoManager ? static_cast<int>(photoManager->getAlbumCount()) : 0;
}

ui::ViewControllerPtr VRNMediaPickerController::slideViewControllerAtIndex(ui::PagingSlideView*, int index) {
    auto album = photoManager ? photoManager->getAlbumModelAtIndex(index) : nullptr;
    if (!album) return nullptr;
    album->refetchItems();
    if (!pickerStoryboard) pickerStoryboard = PickerStoryboard::create();
    auto self = std::static_pointer_cast<VRNMediaPickerController>(shared_from_this());
    auto page = MediaCollectionViewController::initWithStoryBoard(
        pickerStoryboard, photoManager, std::static_pointer_cast<MediaCollectionViewDelegate>(self));
    if (!page) return nullptr;
    page->view()->setFrame(slideView->bounds());
    page->collectionView->setContentInset({topBarHeightNow(), 0, bottomBarHeight(), 0});
    page->collectionView->setContentOffset({0, -topBarHeightNow()});
    page->albumModel = album;
    page->shouldHighLightCell = pickerType == 0;
    page->assetFetchResult = album->assetFetchResult;
    photoManager->currentFetchResult = album->assetFetchResult;
    // The page's first layout ran before it had an album.
    page->getSelectionStateForAlbumModel(album);
    page->collectionView->reloadData();
    return page;
}

void VRNMediaPickerController::slideViewSwitchingFrom(ui::PagingSlideView*, int from, int to,
                                                      double percent) {
    slideBarView->switchingFromIndex(from, to, static_cast<float>(percent));
    slideBarView->userInteractionEnabled = false;
}

void VRNMediaPickerController::slideViewDidSwitchTo(ui::PagingSlideView*, int index) {
    slideBarView->setSelectedIndex(index);
    if (auto album = photoManager->getAlbumModelAtIndex(index))
        strCrrntAlbumIdentifier = album->localIdentifier;
    slideBarView->userInteractionEnabled = true;
}

void VRNMediaPickerController::slideViewSwitchCancelled(ui::PagingSlideView* sv, int index) {
    slideViewDidSwitchTo(sv, index);
}

void VRNMediaPickerController::slideBarDidSelect(DLSlideBarView*, std::int64_t index) {
    slideView->selectIndex(static_cast<int>(index));
    if (auto album = photoManager->getAlbumModelAtIndex(index))
        strCrrntAlbumIdentifier = album->localIdentifier;
}

} // namespace mediapicker
