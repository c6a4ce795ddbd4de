#include "mediapicker/VRNMediaPickerController.h"

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/DLBottomTrackerView.h"
#include "mediapicker/DLTitleBarItemView.h"
#include "mediapicker/MediaPickerScene.h"
#include "mediapicker/PickerCameraImport.h"
#include "mediapicker/ReachabilityNotification.h"
#include "platform/foundation/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"

#include <algorithm>
#include <cstdio>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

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
    auto on = [weak](void (VRNMediaPickerController::*action)()) {
        return [weak, action] {
            if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
                (s.get()->*action)();
        };
    };
    MediaPickerScene::Actions actions;
    actions.cancel = on(&VRNMediaPickerController::btnCancelPressed);
    actions.camera = on(&VRNMediaPickerController::btnCameraPressed);
    actions.selectAll = on(&VRNMediaPickerController::btnSelectAllPressed);
    actions.allowAccess = on(&VRNMediaPickerController::btnAllowAccessPressed);
    actions.done = on(&VRNMediaPickerController::btnDonePressed);
    actions.doneTouchDown = on(&VRNMediaPickerController::touchDown);
    actions.doneTouchUp = on(&VRNMediaPickerController::touchUp);
    MediaPickerScene::build(*this, *root, actions);
}

void VRNMediaPickerController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    MediaPickerScene::style(*this, *root, topBarHeight, selectedMedia);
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
    MediaPickerScene::finishLoading(*this, pickerType);
    MediaPickerScene::layout(*this, *root, pickerType);
}

void VRNMediaPickerController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    MediaPickerScene::layout(*this, *view(), pickerType);
}

void VRNMediaPickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto d = pickerControllerDelegate.lock())
        if (auto hide = d->shouldHideCancelBtn()) btnCancel->setHidden(*hide);
}

void VRNMediaPickerController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    banner()->stop();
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

// ---- picking

MediaPtr VRNMediaPickerController::addPickedAsset(const ph::AssetPtr& asset, bool toStrip) {
    auto media = Media::initMediaWithPHAsset(asset);
    const std::string id = asset->localIdentifier();
    dicPickedModel[id] = media;
    if (toStrip) selectedMedia->push_back(media);
    photoManager->dictSelection[id] = true;
    return media;
}

void VRNMediaPickerController::removeByIdentifier(const std::string& id) {
    dicPickedModel.erase(id);
    feed()->forget(id);
    auto it = std::find_if(selectedMedia->begin(), selectedMedia->end(),
                           [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
    if (it == selectedMedia->end()) return;
    selectedMedia->erase(it);
    if (auto c = collageDelegate.lock()) c->removeImageForIdentifier(id);
}

bool VRNMediaPickerController::canSelectMedia() {
    return static_cast<std::int64_t>(dicPickedModel.size()) < iImageLimit;
}

bool VRNMediaPickerController::isMediaAlreadyPicked(const std::string& id) {
    return std::any_of(selectedMedia->begin(), selectedMedia->end(),
                       [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
}

void VRNMediaPickerController::pickedModel(const MediaModelPtr& model) {
    if (!model || !photoManager) return;
    const std::string id = model->getMediaIdentifier();
    if (photoManager->isSelected(id)) {
        if (auto d = pickerControllerDelegate.lock()) {
            const auto allowed =
                d->mediaPickerShouldSelectMediaItem(this, static_cast<std::int64_t>(dicPickedModel.size()));
            if (allowed && !*allowed) {
                photoManager->dictSelection[id] = false;
                if (auto page = visiblePage()) page->changeSelectionStateFor(false);
                return;
            }
        }
        auto media = addPickedAsset(model->getMediaAsset(), true);
        selectedMediaCollectionView->reloadData();
        feed()->start(media, imageSize);
        updateAddButton();
        if (iImageLimit == 1) btnDonePressed();
        return;
    }
    if (pickerType == 2) {
        photoManager->dictSelection[id] = true;
        if (auto page = visiblePage()) page->changeSelectionStateFor(true);
        return;
    }
    removeByIdentifier(id);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
}

void VRNMediaPickerController::deselectItem(const std::string& id) {
    removeByIdentifier(id);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
    if (photoManager) photoManager->dictSelection[id] = false;
    if (auto page = visiblePage()) {
        const bool inPage =
            page->albumModel &&
            std::any_of(page->albumModel->arrMediaModel.begin(), page->albumModel->arrMediaModel.end(),
                        [&](const MediaModelPtr& m) { return m->getMediaIdentifier() == id; });
        if (inPage) page->changeSelectionStateFor(false);
        page->collectionView->reloadData();
    }
}

void VRNMediaPickerController::selectedMediaDidMove() {
    if (auto page = visiblePage()) page->updateVisibleCells();
}

std::optional<std::int64_t> VRNMediaPickerController::selectedMediaNoFromIdentifier(const std::string& id) {
    if (pickerType == 0) return 0;
    if (pickerType == 2) return -1;
    for (std::size_t i = 0; i < selectedMedia->size(); ++i)
        if ((*selectedMedia)[i]->getMediaIdentifier() == id) return static_cast<std::int64_t>(i) + 1;
    return 0;
}

void VRNMediaPickerController::setAddVisible(bool visible) {
    const double h = view()->bounds().height();
    auto container = viewbtnImportContainer;
    auto bar = viewBottomBar;
    ui::View::animateWithDuration(0.2, [container, visible] { container->setAlpha(visible ? 1 : 0); });
    ui::View::animateWithDuration(0.3, [bar, h, visible] {
        gfx::Rect f = bar->frame();
        f.origin.y = visible ? h - f.height() : h;
        bar->setFrame(f);
    });
}

void VRNMediaPickerController::updateAddButton() {
    const auto count = static_cast<std::int64_t>(dicPickedModel.size());
    if (lblCount) lblCount->setText("(" + std::to_string(count) + ")");
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak, count] {
        if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
            s->setAddVisible(count > 0);
    });
}

// ---- limit banner

void VRNMediaPickerController::showLimitaionWarning() {
    if (iImageLimit > 1) showBanner();
}

void VRNMediaPickerController::showBanner() {
    banner()->show();
}

void VRNMediaPickerController::hideBanner() {
    banner()->hide();
}

// ---- select all

void VRNMediaPickerController::btnSelectAllPressed() {
    auto page = visiblePage();
    if (!page) return;
    m_selectAllLeftOut = false;
    page->btnSelectionPressed();
    if (m_selectAllLeftOut) {
        m_selectAllLeftOut = false;
        showLimitaionWarning();
    }
}

void VRNMediaPickerController::updateMediaArrFor(const MediaModelPtr& model, bool selected) {
    if (!model || !photoManager) return;
    const std::string id = model->getMediaIdentifier();
    const bool was = photoManager->isSelected(id);
    if (selected && !was) {
        // Select-all picks only while the limit allows, each through the pick path.
        if (!canSelectMedia()) {
            m_selectAllLeftOut = true;
            return;
        }
        if (auto d = pickerControllerDelegate.lock()) {
            const auto allowed =
                d->mediaPickerShouldSelectMediaItem(this, static_cast<std::int64_t>(dicPickedModel.size()));
            if (allowed && !*allowed) return;
        }
        auto media = addPickedAsset(model->getMediaAsset(), true);
        selectedMediaCollectionView->reloadData();
        feed()->start(media, imageSize);
    } else if (!selected && was) {
        photoManager->dictSelection[id] = false;
        removeByIdentifier(id);
        selectedMediaCollectionView->reloadData();
    }
}

void VRNMediaPickerController::selectionState(std::int64_t state) {
    if (state == 0 || state == 1) {
        btnSelectAll->setTitle(state == 0 ? "Select All" : "Deselect All");
        btnSelectAll->setAlpha(1);
        btnSelectAll->userInteractionEnabled = true;
    }
    updateAddButton();
}

// ---- library changes

void VRNMediaPickerController::dropVanishedPicks() {
    if (!photoManager) return;
    std::vector<std::string> ids;
    for (const auto& [id, m] : dicPickedModel)
        ids.push_back(id);
    bool changed = false;
    for (const auto& id : ids) {
        if (photoManager->mediaExist(id)) continue;
        changed = true;
        dicPickedModel.erase(id);
        feed()->forget(id);
        photoManager->dictSelection.erase(id);
        auto it = std::find_if(selectedMedia->begin(), selectedMedia->end(),
                               [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
        if (it != selectedMedia->end()) selectedMedia->erase(it);
        if (auto c = collageDelegate.lock()) c->removeImageForIdentifier(id);
    }
    if (!changed) return;
    updateAddButton();
    selectedMediaCollectionView->reloadData();
}

void VRNMediaPickerController::reloadAlbumList() {
    dropVanishedPicks();
    for (const auto& [id, m] : dicPickedModel)
        photoManager->dictSelection[id] = true;
    updateAddButton();
    selectedMediaCollectionView->reloadData();
    buildAlbumPages();
}

// ---- host-driven selection

void VRNMediaPickerController::clearSelections() {
    if (importRun) importRun->reset(true);
    dicPickedModel.clear();
    feed()->forgetAll();
    if (photoManager) photoManager->reset();
    selectedMedia->clear();
    if (!isViewLoaded()) return;
    updateAddButton();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        if (s->photoManager) s->photoManager->reset();
        if (auto page = s->visiblePage()) {
            page->getSelectionStateForAlbumModel(page->albumModel);
            s->selectionState(page->selectionState);
            page->collectionView->reloadData();
        }
        s->selectedMediaCollectionView->reloadData();
    });
}

void VRNMediaPickerController::imageSelectForIdentifiers(const std::vector<std::string>& ids) {
    // A photo that stays picked keeps its pick, so the image on its way to the feed still
    // arrives (a new pick would drop it as the answer to an older one).
    std::map<std::string, MediaPtr> kept;
    std::set<std::string> keptFed;
    for (const auto& id : ids) {
        if (auto it = dicPickedModel.find(id); it != dicPickedModel.end()) kept.insert(*it);
        if (feed()->wasFed(id)) keptFed.insert(id);
    }
    if (importRun) importRun->reset(false);
    dicPickedModel.clear();
    feed()->forgetAll();
    if (photoManager) photoManager->reset();
    selectedMedia->clear();
    if (!ids.empty() && photoManager)
        for (const auto& asset : ph::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers(ids)) {
            const std::string id = asset->localIdentifier();
            auto old = kept.find(id);
            if (old == kept.end()) {
                addPickedAsset(asset, true);
                continue;
            }
            dicPickedModel[id] = old->second;
            selectedMedia->push_back(old->second);
            photoManager->dictSelection[id] = true;
            if (keptFed.count(id)) feed()->markFed(id);
        }
    if (!isViewLoaded()) return;
    selectedMediaCollectionView->reloadData();
    if (auto page = visiblePage()) page->updateVisibleCells();
}

void VRNMediaPickerController::selectItem(const std::optional<std::string>& id) {
    imageSelectForIdentifiers(id ? std::vector<std::string>{*id} : std::vector<std::string>{});
}

// ---- camera

void VRNMediaPickerController::btnCameraPressed() {
    if (static_cast<std::int64_t>(dicPickedModel.size()) == iImageLimit) {
        showBanner();
        return;
    }
    if (auto d = pickerControllerDelegate.lock()) {
        const auto allowed =
            d->mediaPickerShouldSelectMediaItem(this, static_cast<std::int64_t>(dicPickedModel.size()));
        if (allowed && !*allowed) return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    CameraPresenter::sharedInstance().presentCameraOn(
        shared_from_this(),
        [weak](const CameraCapture& capture) {
            if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
                s->cameraCaptured(capture);
        },
        photoManager ? photoManager->getMediaType() : mediaType);
}

void VRNMediaPickerController::cameraCaptured(const CameraCapture& capture) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerCameraImport::Hooks hooks;
    hooks.ready = [self] {
        auto s = self();
        return s && s->photoManager;
    };
    hooks.videoFetchOptions = [self]() -> std::optional<ph::FetchOptions> {
        auto s = self();
        if (!s || !s->photoManager || !s->photoManager->fetchOption) return std::nullopt;
        return *s->photoManager->fetchOption;
    };
    hooks.picked = [self](const MediaPtr& media, const std::string& id, bool fromFilterCamera) {
        auto s = self();
        if (!s) return;
        // Like every other pick: the strip and the feed see it too.
        s->addPicked(media, id);
        const bool full = fromFilterCamera
                              ? s->iImageLimit == 1
                              : static_cast<std::int64_t>(s->dicPickedModel.size()) == s->iImageLimit;
        if (full) s->btnDonePressed();
    };
    hooks.showFirstAlbum = [self] {
        auto s = self();
        if (s && s->photoManager && s->photoManager->getAlbumCount() >= 2) s->slideView->selectIndex(0);
    };
    hooks.videoRefused = [self] {
        auto s = self();
        if (!s) return;
        s->lblLimitationWarning->setText("Videos less than 1 second cannot be used.");
        s->showLimitaionWarning();
    };
    PickerCameraImport::importCapture(capture, hooks);
}

void VRNMediaPickerController::addPicked(const MediaPtr& media, const std::string& id) {
    dicPickedModel[id] = media;
    selectedMedia->push_back(media);
    photoManager->dictSelection[id] = true;
    feed()->start(media, imageSize);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
}

// ---- collaborators

std::shared_ptr<PickerImageFeed> VRNMediaPickerController::feed() {
    if (m_feed) return m_feed;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImageFeed::Hooks hooks;
    hooks.host = [self]() -> std::shared_ptr<CollagePickerDelegate> {
        auto s = self();
        return s ? s->collageDelegate.lock() : nullptr;
    };
    hooks.currentPick = [self](const std::string& id) -> MediaPtr {
        auto s = self();
        if (!s) return nullptr;
        auto it = s->dicPickedModel.find(id);
        return it == s->dicPickedModel.end() ? nullptr : it->second;
    };
    hooks.pickedCount = [self]() -> std::int64_t {
        auto s = self();
        return s ? static_cast<std::int64_t>(s->dicPickedModel.size()) : 0;
    };
    hooks.pickedIdentifiers = [self] {
        std::vector<std::string> ids;
        auto s = self();
        if (!s) return ids;
        for (const auto& m : *s->selectedMedia)
            if (auto id = m->getMediaIdentifier()) ids.push_back(*id);
        for (const auto& [id, m] : s->dicPickedModel)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        return ids;
    };
    hooks.unpick = [self](const std::string& id) {
        if (auto s = self()) s->deselectItem(id);
    };
    hooks.present = [self](const std::shared_ptr<ui::ViewController>& alert) {
        if (auto s = self()) s->presentViewController(alert, true);
    };
    m_feed = std::make_shared<PickerImageFeed>(std::move(hooks));
    return m_feed;
}

std::shared_ptr<PickerLimitBanner> VRNMediaPickerController::banner() {
    if (m_banner) return m_banner;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerLimitBanner::Hooks hooks;
    hooks.showing = [self](bool showing) {
        auto s = self();
        if (!s) return;
        if (auto d = s->pickerControllerDelegate.lock()) d->showingLimitationAlert(showing);
    };
    hooks.restingText = [self] {
        auto s = self();
        return s ? std::to_string(s->iImageLimit) + " items at a time." : std::string();
    };
    m_banner = std::make_shared<PickerLimitBanner>(view(), viewPhotoLimitationWarning, lblLimitationWarning,
                                                   std::move(hooks));
    return m_banner;
}

// ---- import

bool VRNMediaPickerController::isNetConnnected() {
    return ReachabilityNotification::sharedMonitor(true)->probeNow();
}

std::shared_ptr<PickerImportRun> VRNMediaPickerController::importer() {
    if (importRun) return importRun;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImportRun::Hooks hooks;
    hooks.cloudImageArrived = [self](const MediaPtr& media) {
        // A cloud photo's image reaches the feed here, once it was downloaded.
        if (auto s = self()) s->feed()->deliverDownloaded(media);
    };
    hooks.finished = [self] {
        if (auto s = self()) s->finalizeDone();
    };
    hooks.isNetConnected = [self] {
        auto s = self();
        return s && s->isNetConnnected();
    };
    importRun = std::make_shared<PickerImportRun>(std::move(hooks), viewProgress);
    return importRun;
}

void VRNMediaPickerController::btnDonePressed() {
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    // The import and the hand-over follow the strip's order.
    std::vector<MediaPtr> items;
    std::vector<std::string> order;
    for (const auto& m : *selectedMedia)
        if (auto id = m->getMediaIdentifier(); id && dicPickedModel.count(*id) && dicPickedModel[*id] == m) {
            items.push_back(m);
            order.push_back(*id);
        }
    for (const auto& [id, m] : dicPickedModel)
        if (std::find(items.begin(), items.end(), m) == items.end()) {
            items.push_back(m);
            order.push_back(id);
        }
    importer()->start(std::move(items), std::move(order), imageSize);
}

void VRNMediaPickerController::finalizeDone() {
    btnDone->userInteractionEnabled = true;
    auto run = importer();
    if (run->isCancelling()) {
        clearSelections();
        return;
    }
    if (run->arrUnsuccessfulMedia.empty()) {
        didFinishPickingMediaInfo();
        return;
    }
    const auto u = numOfUnsupportedVideo(run->arrUnsuccessfulMedia);
    const auto c = numOfInternetFailure(run->arrUnsuccessfulMedia);
    const auto text = alertTextFor(!run->arrPickedModel.empty(), u, c);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImportAlerts::Answers answers;
    answers.cancel = [self] {
        if (auto s = self()) s->cancelAction();
    };
    answers.retry = [self] {
        if (auto s = self()) s->retryAction();
    };
    answers.proceed = [self] {
        if (auto s = self()) s->didFinishPickingMediaInfo();
    };
    presentViewController(PickerImportAlerts::alertFor(text, answers), true);
}

void VRNMediaPickerController::retryAction() {
    auto run = importer();
    run->requeueFailed();
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    run->clearCancel();
    const auto n = static_cast<std::int64_t>(run->arrPickedModel.size());
    run->startSyncOperationForIndex(n - 1, n);
}

void VRNMediaPickerController::didFinishPickingMediaInfo() {
    const std::vector<MediaPtr> delivered = importer()->arrPickedModel;
    if (auto d = pickerControllerDelegate.lock())
        d->mediaPickerDidFinishPickingMediaWithInfo(this, delivered);
    okAction();
}

void VRNMediaPickerController::cancelDownload() {
    importer()->cancel();
}

} // namespace mediapicker
