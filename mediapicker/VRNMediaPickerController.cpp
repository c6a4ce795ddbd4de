/*
 * Runs the media picker screen: album pages to swipe through, a strip of picked items, a Done bar
 * and the hand-over of the result to the host. A pick lives in three places that have to change
 * together: dicPickedModel (what is picked, and the count), selectedMedia (the strip and its
 * order) and photoManager->dictSelection (the flags per identifier). Taps, select-all, camera
 * captures and host calls change these, then refresh the strip and start or forget the item in the
 * feed. Done passes the picks in strip order to the import flow, whose hooks report back here.
 * Helpers are built on first use and reach the controller through weak pointers.
 */
#include "mediapicker/VRNMediaPickerController.h"

#include "mediapicker/CameraPresenter.h"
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

// Returns null when the storyboard yields a different controller type. The delegate is reached
// later through lock(), so the caller has to keep it alive. The type is set here because
// viewDidLoad reads it. With the default limit of 1, the first tapped photo starts the import
// straight away; a host that wants several picks raises iImageLimit afterwards.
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

// Read from the live frame on each call, so album pages get the current inset; it is 0 while the
// bar does not exist yet.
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
    // The scene keeps these actions, so they hold the controller weakly: a strong capture would
    // let the view tree keep its own controller alive. Once the controller is gone, the actions do
    // nothing.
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
    access().setTexts(mediaType);
    auto self = std::static_pointer_cast<VRNMediaPickerController>(shared_from_this());
    selectedMediaCollectionView->customDelegate =
        std::static_pointer_cast<SelectedMediaCollectionViewDelegate>(self);
    // The strip, the feed and the import flow share this one image store, so a decoded photo can
    // serve all three.
    selectedMediaCollectionView->pickedImages = pickedImages();
    if (auto d = pickerControllerDelegate.lock()) d->mediaPickerWillStartLoading();
    // The controller is handed over as delegate while photoManager is still unassigned. With
    // m_loading set, a callback that reaches loadMedia() in that time refreshes the access panel
    // and goes no further. The flag has to be cleared before the loadMedia() call below, or no
    // album pages would be built.
    m_loading = true;
    photoManager =
        PhotoManager::photoManagerWithType(mediaType, std::static_pointer_cast<PhotoManagerDelegate>(self));
    m_loading = false;
    if (auto d = pickerControllerDelegate.lock()) d->mediaPickerDidEndLoading();
    loadMedia();
    // importFlow() passes viewProgress on when it is first called, so this view has to exist
    // before an import can start.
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
    // Repeats the layout done at the end of viewDidLoad, because the bounds can differ after
    // rotation or resizing.
    MediaPickerScene::layout(*this, *view(), pickerType);
}

// Null is ignored, but duplicates are kept: an object subscribed twice is called twice per
// broadcast. The list holds strong references, so a subscriber stays alive until it is removed.
void VRNMediaPickerController::subscribe(const std::shared_ptr<MediaPickerBroadcastProtocol>& subscriber) {
    if (subscriber) arrSubscriber.push_back(subscriber);
}

void VRNMediaPickerController::removeSubscription(
    const std::shared_ptr<MediaPickerBroadcastProtocol>& subscriber) {
    // Removes every equal entry, so one call also undoes a double subscription.
    std::erase(arrSubscriber, subscriber);
}

void VRNMediaPickerController::broadcastSelector(
    const std::function<void(MediaPickerBroadcastProtocol&)>& call) const {
    if (!call) return;
    // A subscriber that subscribes or leaves during the broadcast changes the next one.
    const auto subscribers = arrSubscriber;
    for (const auto& s : subscribers)
        call(*s);
}

// The result has one entry per input item. A null item or one without an identifier becomes an
// empty string, so index i still refers to items[i].
std::vector<std::string>
VRNMediaPickerController::getSelectedMediaIdentifiers(const std::vector<MediaPtr>& items) {
    std::vector<std::string> ids;
    for (const auto& m : items)
        ids.push_back(m ? m->getMediaIdentifier().value_or("") : std::string());
    return ids;
}

void VRNMediaPickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The host's answer is optional: without one, the cancel button keeps its present visibility.
    if (auto d = pickerControllerDelegate.lock())
        if (auto hide = d->shouldHideCancelBtn()) btnCancel->setHidden(*hide);
}

void VRNMediaPickerController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    banner()->stop();
}

// Called from viewDidLoad and again when access is granted. The access panel is refreshed first,
// even if the method then stops, because the user has to see why no albums appear. Repeated calls
// are fine: buildAlbumPages() wires the pages once and afterwards just rebuilds them.
void VRNMediaPickerController::loadMedia() {
    const bool readable = access().showAuthorization();
    if (!photoManager || m_loading || !readable) return;
    buildAlbumPages();
    lblLimitationWarning->setText(std::to_string(iImageLimit) + " items at a time.");
}

void VRNMediaPickerController::btnAllowAccessPressed() {
    PickerAccessPanels::openSettings();
}

void VRNMediaPickerController::btnCancelPressed() {
    if (auto d = pickerControllerDelegate.lock()) d->dismissMediaPicker(this);
}

std::optional<std::string> VRNMediaPickerController::getAdUnitForHost() {
    auto d = pickerControllerDelegate.lock();
    return d ? d->mediaPickerGetAdUnit() : std::nullopt;
}

// Without a host, or with a host that gives no answer, no ad is shown.
bool VRNMediaPickerController::shouldShowAd() {
    auto d = pickerControllerDelegate.lock();
    return d ? d->mediaPickershouldShowAd().value_or(false) : false;
}

// ---- PhotoManagerDelegate

void VRNMediaPickerController::userAuthorized(bool authorized) {
    // The texts are set before the panel is shown, so it appears with the wording for this media
    // type. On a refusal the method ends with the panels; on a grant loadMedia() goes on to build
    // the pages.
    access().setTexts(mediaType);
    access().showAuthorization();
    if (authorized) loadMedia();
}

void VRNMediaPickerController::firstTimeAuthorization() {
    access().hideAccessPanelSoon();
}

void VRNMediaPickerController::userAccessFirstTime() {
    loadMedia();
}

void VRNMediaPickerController::showEmptyMediaWarning() {
    access().showEmptySoon();
}

void VRNMediaPickerController::hideEmptyMediaWarning() {
    access().hideEmptySoon(pickerType);
}

void VRNMediaPickerController::didEndStartFetchingAssets() {
    access().stopLoadingSoon();
}

// Ignores the details of the change and rebuilds the whole album list, while
// reloadPhotoCollection() passes the change to the visible page alone.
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
    // Null until buildAlbumPages() has run, which needs library access, so callers check the
    // result before using it.
    return m_pages ? m_pages->visiblePage() : nullptr;
}

void VRNMediaPickerController::buildAlbumPages() {
    auto self = std::static_pointer_cast<VRNMediaPickerController>(shared_from_this());
    // The wiring happens once, on the first call; later calls go straight to build(). The
    // controller owns m_pages, so the hooks capture it weakly, as a strong capture would form a
    // cycle and neither object would be freed.
    if (!m_pages) {
        std::weak_ptr<VRNMediaPickerController> weak = self;
        PickerAlbumPages::Hooks hooks;
        hooks.photoManager = [weak]() -> PhotoManagerPtr {
            auto s = weak.lock();
            return s ? s->photoManager : nullptr;
        };
        hooks.storyboard = [weak]() -> PickerStoryboardPtr {
            auto s = weak.lock();
            if (!s) return nullptr;
            // A controller that did not come from the factory has no storyboard yet, so one is
            // made on first need and kept for later pages.
            if (!s->pickerStoryboard) s->pickerStoryboard = PickerStoryboard::create();
            return s->pickerStoryboard;
        };
        hooks.pageDelegate = [weak]() -> std::shared_ptr<MediaCollectionViewDelegate> { return weak.lock(); };
        hooks.topInset = [weak] {
            auto s = weak.lock();
            return s ? s->topBarHeightNow() : 0.0;
        };
        hooks.bottomInset = [weak] {
            auto s = weak.lock();
            return s ? s->bottomBarHeight() : 0.0;
        };
        hooks.highlightCells = [weak] {
            auto s = weak.lock();
            return s && s->pickerType == 0;
        };
        m_pages = std::make_unique<PickerAlbumPages>(slideView, slideBarView, std::move(hooks));
        // m_pages is assigned before the slide view gets its data source, because the data source
        // methods report zero pages and null controllers while m_pages is empty.
        slideView->setDataSource(std::static_pointer_cast<ui::PagingSlideViewDataSource>(self));
        slideView->setDelegate(std::static_pointer_cast<ui::PagingSlideViewDelegate>(self));
        // This is the controller's own address rather than a shared pointer, so it does not keep
        // the controller alive.
        slideView->baseViewController = this;
        slideBarView->delegate = std::static_pointer_cast<DLSlideBarViewDelegate>(self);
    }
    m_pages->build();
}

int VRNMediaPickerController::numberOfPagesInSlideView(ui::PagingSlideView*) {
    return m_pages ? m_pages->pageCount() : 0;
}

ui::ViewControllerPtr VRNMediaPickerController::slideViewControllerAtIndex(ui::PagingSlideView*, int index) {
    return m_pages ? m_pages->pageAt(index) : nullptr;
}

void VRNMediaPickerController::slideViewSwitchingFrom(ui::PagingSlideView*, int from, int to,
                                                      double percent) {
    if (m_pages) m_pages->switching(from, to, percent);
}

void VRNMediaPickerController::slideViewDidSwitchTo(ui::PagingSlideView*, int index) {
    if (m_pages) m_pages->didSwitchTo(index);
}

void VRNMediaPickerController::slideViewSwitchCancelled(ui::PagingSlideView* sv, int index) {
    // A cancelled swipe comes to rest on a page too, so it is handled like a finished switch to
    // that index.
    slideViewDidSwitchTo(sv, index);
}

void VRNMediaPickerController::slideBarDidSelect(DLSlideBarView*, std::int64_t index) {
    if (m_pages) m_pages->barDidSelect(index);
}

// ---- picking

MediaPtr VRNMediaPickerController::addPickedAsset(const ph::AssetPtr& asset, bool toStrip) {
    // Records a pick in the table, the flags and, if asked, the strip. The asset and photoManager
    // must not be null. An identifier that is already picked has its table entry replaced but
    // would be added to the strip a second time, so callers make sure it is not there. Starting
    // the feed and refreshing the views is left to the caller.
    auto media = Media::initMediaWithPHAsset(asset);
    const std::string id = asset->localIdentifier();
    dicPickedModel[id] = media;
    if (toStrip) selectedMedia->push_back(media);
    photoManager->dictSelection[id] = true;
    return media;
}

// Leaves dictSelection to the callers, since in pickedModel() the flag is already cleared. The
// table entry goes first because the image store's isPicked hook looks there when trim() runs. The
// identifier is used again after that erase, so it must not be a reference to the key inside
// dicPickedModel.
void VRNMediaPickerController::removeByIdentifier(const std::string& id) {
    dicPickedModel.erase(id);
    feed()->forget(id);
    pickedImages()->trim();
    auto it = std::find_if(selectedMedia->begin(), selectedMedia->end(),
                           [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
    // An item that was not in the strip ends here, and the collage host is not told of a removal.
    if (it == selectedMedia->end()) return;
    selectedMedia->erase(it);
    if (auto c = collageDelegate.lock()) c->removeImageForIdentifier(id);
}

// Compares the count before the new pick: with a limit of 3, two picks give true and three give
// false.
bool VRNMediaPickerController::canSelectMedia() {
    return static_cast<std::int64_t>(dicPickedModel.size()) < iImageLimit;
}

bool VRNMediaPickerController::isMediaAlreadyPicked(const std::string& id) {
    return std::any_of(selectedMedia->begin(), selectedMedia->end(),
                       [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
}

// The flag in photoManager is read as the state after the tap: set means the item is to be added,
// clear means it is to be removed. This is the reverse of updateMediaArrFor(), which reads the
// flag as the state before the change.
void VRNMediaPickerController::pickedModel(const MediaModelPtr& model) {
    if (!model || !photoManager) return;
    const std::string id = model->getMediaIdentifier();
    if (photoManager->isSelected(id)) {
        if (auto d = pickerControllerDelegate.lock()) {
            // The host gets the count without this item, so it sees 2 when the user taps a third
            // photo. No answer counts as consent.
            const auto allowed =
                d->mediaPickerShouldSelectMediaItem(this, static_cast<std::int64_t>(dicPickedModel.size()));
            if (allowed && !*allowed) {
                // The tap has already set the flag, so a refusal has to clear it again and tell
                // the page, or the photo would look picked without being in the table.
                photoManager->dictSelection[id] = false;
                if (auto page = visiblePage()) page->changeSelectionStateFor(false);
                return;
            }
        }
        auto media = addPickedAsset(model->getMediaAsset(), true);
        selectedMediaCollectionView->reloadData();
        selectedMediaCollectionView->showLastItem();
        feed()->start(media, imageSize);
        updateAddButton();
        // With a limit of 1 there is nothing more to choose, so the pick leads directly into the
        // import.
        if (iImageLimit == 1) btnDonePressed();
        return;
    }
    // For this picker type a second tap does not remove the pick: the flag the tap cleared is set
    // again and the table and strip stay as they are.
    if (pickerType == 2) {
        photoManager->dictSelection[id] = true;
        if (auto page = visiblePage()) page->changeSelectionStateFor(true);
        return;
    }
    removeByIdentifier(id);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
}

// Removes a pick from outside the grid, for example when the feed calls its unpick hook. Here the
// flag is still set, so it is cleared as well.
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
        // The page's selection state changes only if the item belongs to its album. The cells are
        // reloaded either way, since removing a pick shifts the numbers of those after it.
        if (inPage) page->changeSelectionStateFor(false);
        page->collectionView->reloadData();
    }
}

void VRNMediaPickerController::selectedMediaDidMove() {
    // Moving an item in the strip changes the numbers from selectedMediaNoFromIdentifier(), so the
    // visible cells have to be refreshed.
    if (auto page = visiblePage()) page->updateVisibleCells();
}

// Gives the position in the strip counted from 1: the second item yields 2 and an item that is not
// picked yields 0. Picker type 0 answers 0 and type 2 answers -1 for any identifier, without
// searching the strip.
std::optional<std::int64_t> VRNMediaPickerController::selectedMediaNoFromIdentifier(const std::string& id) {
    if (pickerType == 0) return 0;
    if (pickerType == 2) return -1;
    for (std::size_t i = 0; i < selectedMedia->size(); ++i)
        if ((*selectedMedia)[i]->getMediaIdentifier() == id) return static_cast<std::int64_t>(i) + 1;
    return 0;
}

// Slides the bar rather than hiding it. In a view 800 high, a bar of 80 rests at y 720 when
// visible and at y 800, just below the edge, when not.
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

void VRNMediaPickerController::showPickedCount() {
    if (lblCount) lblCount->setText("(" + std::to_string(dicPickedModel.size()) + ")");
}

// The label changes at once, while the bar moves in a later turn of the main queue using the count
// taken now. Blocks on that queue run in order, so after several quick changes the last call
// decides whether the bar shows.
void VRNMediaPickerController::updateAddButton() {
    const auto count = static_cast<std::int64_t>(dicPickedModel.size());
    showPickedCount();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak, count] {
        if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
            s->setAddVisible(count > 0);
    });
}

// ---- limit banner

void VRNMediaPickerController::showLimitaionWarning() {
    // With a limit of 1 this path shows no banner. btnCameraPressed() calls showBanner() directly
    // and so is not bound by this check.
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
    // updateMediaArrFor() sets this flag when the limit turns an item away. Clearing it before the
    // page runs and reading it right after gives one banner for the whole run instead of one per
    // refused photo.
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
    // Acts only when the wanted state differs from the current flag, so repeating a call does not
    // add an item twice. The bar and its count are not refreshed here; selectionState() does that.
    const bool was = photoManager->isSelected(id);
    if (selected && !was) {
        // Select-all picks only while the limit allows, each through the pick path.
        if (!canSelectMedia()) {
            // With a limit of 5 and four photos picked, select-all on ten new ones adds the first
            // and ends up here for the other nine. A refusal by the host does not set this flag,
            // so it raises no limit banner.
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
    // State 0 offers to select and state 1 to deselect; other values leave the button untouched.
    // The Done bar is refreshed whatever the state.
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
    // The identifiers are copied first because the loop below erases from dicPickedModel, which
    // would invalidate an iterator over it.
    std::vector<std::string> ids;
    for (const auto& [id, m] : dicPickedModel)
        ids.push_back(id);
    bool changed = false;
    for (const auto& id : ids) {
        if (photoManager->mediaExist(id)) continue;
        changed = true;
        dicPickedModel.erase(id);
        feed()->forget(id);
        pickedImages()->forget(id);
        // The flag is erased rather than set to false, as the photo no longer exists in the
        // library.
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
    // Vanished picks go first, so the loop below does not flag them again. The remaining picks are
    // flagged before the pages are rebuilt, so the new cells find them selected.
    dropVanishedPicks();
    for (const auto& [id, m] : dicPickedModel)
        photoManager->dictSelection[id] = true;
    updateAddButton();
    selectedMediaCollectionView->reloadData();
    buildAlbumPages();
}

// ---- host-driven selection

void VRNMediaPickerController::clearSelections() {
    // The running import is reset before the picks it works on are cleared.
    if (importRun) importRun->reset(true);
    dicPickedModel.clear();
    feed()->forgetAll();
    pickedImages()->trim();
    if (photoManager) photoManager->reset();
    selectedMedia->clear();
    // The host may call this before the view exists. The data is cleared by then, and the rest
    // needs outlets that come with the view.
    if (!isViewLoaded()) return;
    updateAddButton();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        // Flags set between the call and this block are cleared too, and this comes before the
        // page works out its selection state, which then decides the select-all title.
        if (s->photoManager) s->photoManager->reset();
        if (auto page = s->visiblePage()) {
            page->getSelectionStateForAlbumModel(page->albumModel);
            s->selectionState(page->selectionState);
            page->collectionView->reloadData();
        }
        s->selectedMediaCollectionView->reloadData();
    });
}

// Replaces the whole selection. With A and B picked, a call for B and C drops A, keeps B with its
// existing Media object and creates one for C. The strip takes the order in which the library
// returns the assets, and identifiers it does not return are left out. Neither the limit nor the
// host's permission is checked here.
void VRNMediaPickerController::imageSelectForIdentifiers(const std::vector<std::string>& ids) {
    // A photo that stays picked keeps its pick, so the image on its way to the feed still
    // arrives (a new pick would drop it as the answer to an older one).
    std::map<std::string, MediaPtr> kept;
    std::set<std::string> keptFed;
    // This snapshot has to be taken before the table and feed are cleared below; the copied
    // pointers keep the Media objects alive in between.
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
            // forgetAll() ran above, so a photo that had already reached the feed is marked again.
            if (keptFed.count(id)) feed()->markFed(id);
        }
    // Trimmed only after the table is filled again, because the store's isPicked hook would
    // otherwise report the kept photos as not picked.
    pickedImages()->trim();
    if (!isViewLoaded()) return;
    // The button keeps its place, but never shows a count the table no longer has.
    showPickedCount();
    selectedMediaCollectionView->reloadData();
    if (auto page = visiblePage()) page->updateVisibleCells();
}

// Makes this item the sole selection; no identifier means an empty list, which clears the
// selection.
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
            // The camera can outlast the picker, in which case the capture is dropped.
            if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
                s->cameraCaptured(capture);
        },
        photoManager ? photoManager->getMediaType() : mediaType);
}

void VRNMediaPickerController::cameraCaptured(const CameraCapture& capture) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerCameraImport::Hooks hooks;
    // addPicked() uses photoManager without checking it, so the import can ask here whether the
    // controller is still alive and has one.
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
        // With a limit of 3 and two photos picked, a normal capture fills the limit and starts the
        // import. A capture from the filter camera does so only when the limit is 1, so there the
        // user still has to press Done.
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
        // Replaces the usual limit text for this warning; the banner's restingText hook supplies
        // the normal wording again.
        s->lblLimitationWarning->setText("Videos less than 1 second cannot be used.");
        s->showLimitaionWarning();
    };
    PickerCameraImport::importCapture(capture, hooks);
}

// Counterpart of addPickedAsset() for a Media object that already exists. It also starts the feed
// and refreshes the strip and the bar. photoManager must be set.
void VRNMediaPickerController::addPicked(const MediaPtr& media, const std::string& id) {
    dicPickedModel[id] = media;
    selectedMedia->push_back(media);
    photoManager->dictSelection[id] = true;
    feed()->start(media, imageSize);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
}

// ---- collaborators

PickerAccessPanels& VRNMediaPickerController::access() {
    // The pointer passed on shares ownership with the controller but points to its outlets base.
    // shared_from_this() needs a controller already held by a shared pointer, so this cannot be
    // called from a constructor.
    if (!m_access)
        m_access = std::make_unique<PickerAccessPanels>(std::shared_ptr<MediaPickerOutlets>(
            std::static_pointer_cast<VRNMediaPickerController>(shared_from_this()),
            static_cast<MediaPickerOutlets*>(this)));
    return *m_access;
}

std::shared_ptr<PickerImageFeed> VRNMediaPickerController::feed() {
    if (m_feed) return m_feed;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImageFeed::Hooks hooks;
    hooks.host = [self]() -> std::shared_ptr<CollagePickerDelegate> {
        auto s = self();
        return s ? s->collageDelegate.lock() : nullptr;
    };
    // The feed works on the controller's own table and strip, not on copies. Both therefore have
    // to be changed in place: assigning a new list to selectedMedia would leave the feed with the
    // old one.
    hooks.picked = &dicPickedModel;
    hooks.strip = selectedMedia;
    hooks.unpick = [self](const std::string& id) {
        if (auto s = self()) s->deselectItem(id);
    };
    hooks.present = [self](const std::shared_ptr<ui::ViewController>& alert) {
        if (auto s = self()) s->presentViewController(alert, true);
    };
    hooks.images = pickedImages();
    m_feed = std::make_shared<PickerImageFeed>(std::move(hooks));
    return m_feed;
}

std::shared_ptr<PickedPhotoImages> VRNMediaPickerController::pickedImages() {
    if (m_pickedImages) return m_pickedImages;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickedPhotoImages::Hooks hooks;
    hooks.imageSize = [self] {
        auto s = self();
        return s ? s->imageSize : ph::kImageManagerMaximumSize;
    };
    // At most as many decoded photos as the picker lets the user pick at a time.
    hooks.capacity = [self]() -> std::size_t {
        auto s = self();
        // The limit is read on each call, so a later change by the host takes effect. The lower
        // bound of 1 also matters for the cast, as a negative limit would turn into a huge
        // unsigned number.
        return s ? static_cast<std::size_t>(std::max<std::int64_t>(1, s->iImageLimit)) : 0;
    };
    hooks.isPicked = [self](const std::string& id) {
        auto s = self();
        return s && s->dicPickedModel.count(id) != 0;
    };
    m_pickedImages = std::make_shared<PickedPhotoImages>(std::move(hooks));
    return m_pickedImages;
}

// Built from the view and its labels, so the first call has to come after the view is loaded.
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
        // Composed on request, so it shows the current limit rather than the one in force when the
        // banner was created.
        return s ? std::to_string(s->iImageLimit) + " items at a time." : std::string();
    };
    m_banner = std::make_shared<PickerLimitBanner>(view(), viewPhotoLimitationWarning, lblLimitationWarning,
                                                   std::move(hooks));
    return m_banner;
}

// ---- import

bool VRNMediaPickerController::isNetConnnected() {
    return PickerImportFlow::isNetConnected();
}

std::shared_ptr<PickerImportRun> VRNMediaPickerController::importer() {
    // The run is kept in importRun so that clearSelections() and imageSelectForIdentifiers() can
    // reset it without creating a flow when nothing was ever imported.
    importRun = importFlow().run();
    return importRun;
}

// Also called without a tap, when a pick or capture fills the limit. With nothing picked it
// returns before the button is disabled, since no import would follow to enable it again.
void VRNMediaPickerController::btnDonePressed() {
    if (dicPickedModel.empty()) return;
    // Blocks a second tap while the import runs; the flow's setDoneEnabled hook turns the button
    // on again.
    btnDone->userInteractionEnabled = false;
    // The import and the hand-over follow the strip's order.
    std::vector<MediaPtr> items;
    std::vector<std::string> order;
    PickerImportRun::inStripOrder(*selectedMedia, dicPickedModel, items, order);
    importer()->start(std::move(items), std::move(order), imageSize);
}

void VRNMediaPickerController::finalizeDone() {
    importFlow().finished();
}

void VRNMediaPickerController::retryAction() {
    importFlow().retry();
}

void VRNMediaPickerController::didFinishPickingMediaInfo() {
    importFlow().deliver();
}

void VRNMediaPickerController::cancelDownload() {
    importer()->cancel();
}

PickerImportFlow& VRNMediaPickerController::importFlow() {
    // Built once and reused for later imports and retries. The controller owns the flow, so the
    // hooks hold it weakly and turn into no-ops once the picker is gone.
    if (m_importFlow) return *m_importFlow;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    PickerImportFlow::Hooks hooks;
    // An image downloaded during the import is passed to the feed as well, so the collage host can
    // receive it.
    hooks.cloudImageArrived = [self](const MediaPtr& media) {
        if (auto s = self()) s->feed()->deliverDownloaded(media);
    };
    hooks.setDoneEnabled = [self](bool enabled) {
        if (auto s = self()) s->btnDone->userInteractionEnabled = enabled;
    };
    hooks.anythingPicked = [self] {
        auto s = self();
        return s && !s->dicPickedModel.empty();
    };
    hooks.deliver = [self](const std::vector<MediaPtr>& delivered) {
        // This strong reference keeps the controller alive through the whole hand-over, even if
        // the host lets go of the picker inside the delegate call. The host gets the items before
        // okAction() runs, and okAction() runs even without a host.
        auto s = self();
        if (!s) return;
        if (auto d = s->pickerControllerDelegate.lock())
            d->mediaPickerDidFinishPickingMediaWithInfo(s.get(), delivered);
        s->okAction();
    };
    hooks.clear = [self] {
        if (auto s = self()) s->cancelAction();
    };
    hooks.present = [self](const std::shared_ptr<ui::ViewController>& alert) {
        if (auto s = self()) s->presentViewController(alert, true);
    };
    hooks.images = pickedImages();
    m_importFlow = std::make_shared<PickerImportFlow>(std::move(hooks), viewProgress);
    return *m_importFlow;
}

} // namespace mediapicker
