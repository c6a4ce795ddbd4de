// Picking: picks and unpicks from the pages under the selection limit, the strip, the
// image feed to the host, the limit banner, select-all, library changes and host-driven
// selection.

#include "mediapicker/CameraPresenter.h"
#include "mediapicker/VRNMediaPickerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DeviceProfile.h"

#include <algorithm>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

namespace {
constexpr double kBannerSlideSeconds = 0.5;
// Counted from the end of the slide in, so an undisturbed banner takes 0.5 + 2.0 + 0.5 = 3 seconds
// from start to finish.
constexpr double kBannerRestSeconds = 2.0;
constexpr double kFeedFailureGatherSeconds = 0.3;
} // namespace

// Records a pick in the three places that must agree: the dictionary, the strip's list and the
// manager's selection flags. The caller makes sure that photoManager is set and the id is not
// picked yet, as a repeated id would replace the dictionary entry but add a second strip item.
// Starting the feed and redrawing are left to the caller.
MediaPtr VRNMediaPickerController::addPickedAsset(const ph::AssetPtr& asset, bool toStrip) {
    auto media = Media::initMediaWithPHAsset(asset);
    const std::string id = asset->localIdentifier();
    dicPickedModel[id] = media;
    if (toStrip) selectedMedia->push_back(media);
    photoManager->dictSelection[id] = true;
    return media;
}

// Undoes addPickedAsset except for the selection flag, which the callers handle themselves because
// in some of them it is already off. An unknown id changes nothing.
void VRNMediaPickerController::removeByIdentifier(const std::string& id) {
    dicPickedModel.erase(id);
    m_fed.erase(id);
    auto it = std::find_if(selectedMedia->begin(), selectedMedia->end(),
                           [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
    // The host is asked to drop an image only for an item that was in the strip.
    if (it == selectedMedia->end()) return;
    selectedMedia->erase(it);
    if (auto c = collageDelegate.lock()) c->removeImageForIdentifier(id);
}

// Requests the picture of a new pick and passes it to the host, possibly first as a degraded
// preview and then in full. Without a host or an asset there is nothing to do. The pick has to be
// in dicPickedModel already, because the answer is checked against it.
void VRNMediaPickerController::startFeed(const MediaPtr& media) {
    if (collageDelegate.expired() || !media->getAsset()) return;
    // A cloud-only photo is downloaded once, by the import at Done, with the overlay's
    // progress and cancel; its image reaches the feed from there.
    if (media->getAsset()->isCloudOnly()) return;
    ph::ImageRequestOptions options;
    options.deliveryMode = ph::ImageRequestDeliveryMode::Opportunistic;
    options.resizeMode = ph::ImageRequestResizeMode::Exact;
    options.networkAccessAllowed = true;
    const std::string id = media->getMediaIdentifier().value_or("");
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Weak, so that a request still running does not keep an unpicked item alive.
    std::weak_ptr<Media> weakMedia = media;
    ph::ImageManager::defaultManager().requestImageForAsset(
        media->getAsset(), imageSize, ph::ContentMode::AspectFit, options,
        [weak, weakMedia, id](gfx::ImagePtr image, const ph::ImageRequestInfo& info) {
            // The picker's dictionaries are used on the main queue, so the answer moves there
            // before it touches them.
            dispatch::main().async([weak, weakMedia, id, image, info] {
                auto self = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
                if (!self || info.cancelled) return;
                // An image for an item that was unpicked (or picked again since) is dropped.
                auto it = self->dicPickedModel.find(id);
                // Comparing the object and not just the id tells two picks of one photo apart:
                // after pick, unpick and pick again the id is found, but it holds a new Media, so
                // the first request's answer stops here.
                if (it == self->dicPickedModel.end() || it->second != weakMedia.lock()) return;
                auto host = self->collageDelegate.lock();
                if (!host) return;
                if (!image) {
                    // The final answer brought no picture: the photo cannot be read.
                    if (!info.degraded) self->feedFailed(id);
                    return;
                }
                // A preview marks the photo as fed too, so the import's cloudImageArrived hook
                // will not send the same photo again.
                self->m_fed.insert(id);
                if (info.degraded)
                    host->addImageWithDegradedImage(image, id);
                else
                    host->updateImagWithFullResImage(image, id);
            });
        });
}

// Collects a failed id once and schedules the alert for the first of a group. m_feedAlertPending
// stays true until that alert is answered or found needless, so later failures only join the list.
// Failures at 0, 0.1 and 0.2 seconds give one alert at 0.3 that counts three.
void VRNMediaPickerController::feedFailed(const std::string& id) {
    if (std::find(m_feedFailures.begin(), m_feedFailures.end(), id) == m_feedFailures.end())
        m_feedFailures.push_back(id);
    if (m_feedAlertPending) return;
    m_feedAlertPending = true;
    // Photos picked together fail close together: one alert, a moment later, counts them all.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().after(kFeedFailureGatherSeconds, [weak] {
        if (auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
            s->showFeedFailureAlert();
    });
}

void VRNMediaPickerController::showFeedFailureAlert() {
    // Only photos still picked count; one unpicked meanwhile needs no answer.
    std::erase_if(m_feedFailures, [this](const std::string& id) { return !dicPickedModel.count(id); });
    if (m_feedFailures.empty()) {
        m_feedAlertPending = false;
        return;
    }
    // A copy of what this alert counts. Photos that fail while it is up stay out of its answer and
    // get an alert of their own.
    const auto failed = m_feedFailures;
    const auto u = static_cast<std::int64_t>(failed.size());
    // With 5 picks and 2 failures the user may continue with the rest; with 2 picks and 2 failures
    // nothing would be left and the alert offers just OK. The cloud count passed on is 0, so Retry
    // does not appear.
    const bool anyLeft = static_cast<std::int64_t>(dicPickedModel.size()) > u;
    const auto text = alertTextFor(anyLeft, u, 0);
    auto alert = ui::AlertController::create(text.title, text.message);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Unpicks the failed photos, or every picked one when `all`, then shows the table again
    // for photos that failed while this one was up.
    auto answer = [weak, failed](bool all) {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        // The ids are gathered before any is removed, because deselectItem changes both the
        // strip's list and the dictionary walked here.
        std::vector<std::string> ids;
        if (all) {
            for (const auto& m : *s->selectedMedia)
                if (auto id = m->getMediaIdentifier()) ids.push_back(*id);
            for (const auto& [id, m] : s->dicPickedModel)
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        } else {
            ids = failed;
        }
        // The answered failures leave the list before the photos are unpicked, so what remains is
        // exactly what came in later.
        std::erase_if(s->m_feedFailures, [&](const std::string& id) {
            return all || std::find(failed.begin(), failed.end(), id) != failed.end();
        });
        for (const auto& id : ids)
            s->deselectItem(id);
        s->m_feedAlertPending = false;
        // The mark goes up again before the next alert, so a failure arriving now does not
        // schedule another one. showFeedFailureAlert lowers it itself if the remaining photos have
        // been unpicked.
        if (!s->m_feedFailures.empty()) {
            s->m_feedAlertPending = true;
            s->showFeedFailureAlert();
        }
    };
    for (const auto& title : text.buttons) {
        // Cancel and OK unpick everything. OK appears only when every pick had failed as the alert
        // was made; the continue button unpicks just the failed ones.
        const bool all = title == "Cancel" || title == "OK";
        alert->addAction(
            ui::AlertAction::create(title, all ? ui::AlertActionStyle::Cancel : ui::AlertActionStyle::Default,
                                    [answer, all](ui::AlertAction&) { answer(all); }));
    }
    presentViewController(alert, true);
}

// The limit is measured on the dictionary, not on the strip. With a limit of 5, four picks allow
// another and five do not.
bool VRNMediaPickerController::canSelectMedia() {
    return static_cast<std::int64_t>(dicPickedModel.size()) < iImageLimit;
}

bool VRNMediaPickerController::isMediaAlreadyPicked(const std::string& id) {
    return std::any_of(selectedMedia->begin(), selectedMedia->end(),
                       [&](const MediaPtr& m) { return m->getMediaIdentifier() == id; });
}

// Handles a tap on a page's item. The selection flag is read as the state the user wants, so it
// has to be changed before this call: a set flag means pick, a cleared one unpick. Every path that
// refuses the change must put the flag back and tell the visible page.
void VRNMediaPickerController::pickedModel(const MediaModelPtr& model) {
    if (!model || !photoManager) return;
    const std::string id = model->getMediaIdentifier();
    if (photoManager->isSelected(id)) {
        if (auto d = pickerControllerDelegate.lock()) {
            // The host is told the number of picks before this one. No answer counts as consent;
            // only an explicit false refuses.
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
        startFeed(media);
        updateAddButton();
        // With a limit of one the first pick is also the last, so the import starts without a tap
        // on Done.
        if (iImageLimit == 1) btnDonePressed();
        return;
    }
    // For this picker type a tap does not unpick: the cleared flag is set again and the pick
    // stays.
    if (pickerType == 2) {
        photoManager->dictSelection[id] = true;
        if (auto page = visiblePage()) page->changeSelectionStateFor(true);
        return;
    }
    removeByIdentifier(id);
    selectedMediaCollectionView->reloadData();
    updateAddButton();
}

// Unpicks from outside the page's own tap handling, such as the strip's cross or the feed alert.
// The flag is still set then, so unlike in pickedModel it is cleared here.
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
        // The page's selection state changes only if its album contains the item; the reload comes
        // in either case, as the place numbers of other picks may have shifted.
        if (inPage) page->changeSelectionStateFor(false);
        page->collectionView->reloadData();
    }
}

// A move in the strip changes the numbers selectedMediaNoFromIdentifier gives, so the visible
// cells are refreshed.
void VRNMediaPickerController::selectedMediaDidMove() {
    if (auto page = visiblePage()) page->updateVisibleCells();
}

// Gives the item's place in the strip counted from 1: in A, B, C the answer for B is 2, and 0
// means not picked. Two picker types skip the search and answer with a fixed value.
std::optional<std::int64_t> VRNMediaPickerController::selectedMediaNoFromIdentifier(const std::string& id) {
    if (pickerType == 0) return 0;
    if (pickerType == 2) return -1;
    for (std::size_t i = 0; i < selectedMedia->size(); ++i)
        if ((*selectedMedia)[i]->getMediaIdentifier() == id) return static_cast<std::int64_t>(i) + 1;
    return 0;
}

// Fades the button container and slides the bottom bar. In a view 800 high a bar of 60 stands at
// 740 when shown and at 800, just below the edge, when hidden.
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

// The label changes at once, the bar on a later turn of the main queue, using the count taken now.
// Several calls in a row queue in order, so the last count decides.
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

// Slides the warning in from above, lets it rest and schedules hideBanner. It may be called while
// a banner is already up; the generation number makes the steps of the earlier showing
// recognisable as outdated.
void VRNMediaPickerController::showBanner() {
    if (auto d = pickerControllerDelegate.lock()) d->showingLimitationAlert(true);
    // Raised before the running animations are removed, so a completion that this sets off already
    // finds its number outdated.
    const std::uint64_t generation = ++m_bannerGeneration;
    m_bannerShowing = true;
    auto banner = viewPhotoLimitationWarning;
    const double restY = ui::DeviceProfile::current().safeAreaInsets.top > 24 ? 0 : -44;
    banner->removeAllAnimations();
    banner->setHidden(false);
    gfx::Rect f = banner->frame();
    // Each showing starts just above the view, at minus its own height, wherever an earlier slide
    // had left it.
    f.origin = {0, -f.height()};
    banner->setFrame(f);
    view()->bringSubviewToFront(banner);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animateWithDuration(
        kBannerSlideSeconds,
        [banner, restY] {
            gfx::Rect r = banner->frame();
            r.origin.y = restY;
            banner->setFrame(r);
        },
        [weak, generation](bool) {
            auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
            if (!s || generation != s->m_bannerGeneration) return;
            // The former timer is stopped first, so that one variable tracks the single pending
            // hide.
            if (s->timer) s->timer->invalidate();
            s->timer = platform::foundation::RunLoop::main().schedule(kBannerRestSeconds, [weak] {
                if (auto me = std::static_pointer_cast<VRNMediaPickerController>(weak.lock()))
                    me->hideBanner();
            });
        });
}

void VRNMediaPickerController::hideBanner() {
    // Taken but not raised: hiding belongs to the showing that is up, and a new showBanner makes
    // this number outdated.
    const std::uint64_t generation = m_bannerGeneration;
    auto banner = viewPhotoLimitationWarning;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animateWithDuration(
        kBannerSlideSeconds,
        [banner] {
            gfx::Rect r = banner->frame();
            r.origin.y = -r.height();
            banner->setFrame(r);
        },
        [weak, generation](bool) {
            auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
            // A banner shown again while it left is not hidden by this slide.
            if (!s || generation != s->m_bannerGeneration || !s->m_bannerShowing) return;
            // Clearing this lets only one hide per showing finish, so the host hears the closing
            // false once.
            s->m_bannerShowing = false;
            // The label is shared with the short-video message of cameraCaptured; the usual text
            // returns at the end of the slide out, when the change is not seen.
            s->lblLimitationWarning->setText(std::to_string(s->iImageLimit) + " items at a time.");
            s->viewPhotoLimitationWarning->setHidden(true);
            if (auto d = s->pickerControllerDelegate.lock()) d->showingLimitationAlert(false);
        });
}

// ---- select all

void VRNMediaPickerController::btnSelectAllPressed() {
    auto page = visiblePage();
    if (!page) return;
    // updateMediaArrFor sets this for an item the limit shuts out. It is cleared before the page
    // runs and read once after, so many items left out give one banner: with a limit of 10, 4
    // picks and 20 more to select, 6 are added and 14 share the warning.
    m_selectAllLeftOut = false;
    page->btnSelectionPressed();
    if (m_selectAllLeftOut) {
        m_selectAllLeftOut = false;
        showLimitaionWarning();
    }
}

// Brings one item to the wanted state and does nothing if it is there already. Here the flag still
// holds the old state, the reverse of pickedModel, so this method changes it itself. The add
// button is not updated here; selectionState does that.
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
            // An item the host refuses is skipped without raising the left-out mark, so it causes
            // no limit banner.
            if (allowed && !*allowed) return;
        }
        auto media = addPickedAsset(model->getMediaAsset(), true);
        selectedMediaCollectionView->reloadData();
        startFeed(media);
    } else if (!selected && was) {
        photoManager->dictSelection[id] = false;
        removeByIdentifier(id);
        selectedMediaCollectionView->reloadData();
    }
}

// Any state other than 0 and 1 leaves the select-all button as it is, but the count is refreshed
// for all of them.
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
    // Walks a copy of the ids, because the loop erases from the dictionary and would invalidate
    // its own iterator.
    std::vector<std::string> ids;
    for (const auto& [id, m] : dicPickedModel)
        ids.push_back(id);
    bool changed = false;
    for (const auto& id : ids) {
        if (photoManager->mediaExist(id)) continue;
        changed = true;
        dicPickedModel.erase(id);
        m_fed.erase(id);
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

// The order matters: vanished photos go first so they are not marked again, the remaining picks
// get their flags back, and the pages are built last from those flags.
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
    // Tests the pointer instead of calling importer(), which would create a run just to reset it.
    if (importRun) importRun->reset(true);
    dicPickedModel.clear();
    m_fed.clear();
    if (photoManager) photoManager->reset();
    selectedMedia->clear();
    // The selection can be cleared before the view is loaded; the views used below do not exist
    // until then.
    if (!isViewLoaded()) return;
    updateAddButton();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        if (s->photoManager) s->photoManager->reset();
        if (auto page = s->visiblePage()) {
            // The page works out its state from the emptied flags first, as selectionState uses
            // the result for the button's title.
            page->getSelectionStateForAlbumModel(page->albumModel);
            s->selectionState(page->selectionState);
            page->collectionView->reloadData();
        }
        s->selectedMediaCollectionView->reloadData();
    });
}

// Replaces the selection with the given ids. Those the library does not return are left out, and
// the limit is not checked here.
void VRNMediaPickerController::imageSelectForIdentifiers(const std::vector<std::string>& ids) {
    // A photo that stays picked keeps its pick, so the image on its way to the feed still
    // arrives (a new pick would drop it as the answer to an older one).
    std::map<std::string, MediaPtr> kept;
    // Remembers which kept photos the host already has, since m_fed is emptied below and the
    // import would otherwise send a cloud photo's image again.
    std::set<std::string> keptFed;
    for (const auto& id : ids) {
        if (auto it = dicPickedModel.find(id); it != dicPickedModel.end()) kept.insert(*it);
        if (m_fed.count(id)) keptFed.insert(id);
    }
    if (importRun) importRun->reset(false);
    dicPickedModel.clear();
    m_fed.clear();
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
            // The same object returns under its id, so the identity test in startFeed still
            // accepts an answer on its way.
            dicPickedModel[id] = old->second;
            selectedMedia->push_back(old->second);
            photoManager->dictSelection[id] = true;
            if (keptFed.count(id)) m_fed.insert(id);
        }
    if (!isViewLoaded()) return;
    selectedMediaCollectionView->reloadData();
    if (auto page = visiblePage()) page->updateVisibleCells();
}

// No id means an empty list, which clears the selection.
void VRNMediaPickerController::selectItem(const std::optional<std::string>& id) {
    imageSelectForIdentifiers(id ? std::vector<std::string>{*id} : std::vector<std::string>{});
}

// ---- camera

void VRNMediaPickerController::btnCameraPressed() {
    // Calls showBanner directly, so a full selection is reported even with a limit of one, where
    // showLimitaionWarning stays silent.
    if (static_cast<std::int64_t>(dicPickedModel.size()) == iImageLimit) {
        showBanner();
        return;
    }
    // The host is asked before the camera opens, so a refused item is never captured;
    // cameraCaptured does not ask again.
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

// Turns a capture into a pick. The custom filter camera brings an asset that already exists, which
// is picked directly. Any other capture is first saved to the library and then fetched back by its
// identifier, because a pick needs an asset.
void VRNMediaPickerController::cameraCaptured(const CameraCapture& capture) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    if (capture.captureUsingCustomFilterCamera) {
        // Both the image and the asset are needed; a capture without them is ignored.
        if (!capture.asset || !capture.originalImage) return;
        dispatch::main().async([self, capture] {
            auto s = self();
            if (!s || !s->photoManager) return;
            auto media = Media::initMediaWithPHAssetImage(capture.asset, capture.originalImage);
            const std::string id = capture.asset->localIdentifier();
            s->dicPickedModel[id] = media;
            s->selectedMedia->push_back(media);
            s->photoManager->dictSelection[id] = true;
            s->startFeed(media);
            s->selectedMediaCollectionView->reloadData();
            s->updateAddButton();
            if (s->iImageLimit == 1) s->btnDonePressed();
            std::weak_ptr<ui::ViewController> w = s;
            // Waits half a second and then moves the slide bar to the first album, if there are at
            // least two. The weak pointer lets the picker close in the meantime.
            platform::foundation::RunLoop::main().schedule(0.5, [w] {
                auto me = std::static_pointer_cast<VRNMediaPickerController>(w.lock());
                if (me && me->photoManager && me->photoManager->getAlbumCount() >= 2)
                    me->slideView->selectIndex(0);
            });
        });
        return;
    }
    const bool movie = capture.mediaType == CameraPresenter::kMovieType;
    if (!movie && capture.mediaType != CameraPresenter::kImageType) return;
    // A movie needs its file URL and a photo its image; without it there is nothing to save.
    if (movie ? capture.mediaURL.empty() : !capture.originalImage) return;
    // The new asset's identifier is known only inside the change block, so both blocks share this
    // string: the first writes it, the second reads it after the save succeeded.
    auto placeholderId = std::make_shared<std::string>();
    ph::PhotoLibrary::shared().performChanges(
        [capture, movie, placeholderId] {
            auto request =
                movie ? ph::AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(capture.mediaURL)
                      : ph::AssetChangeRequest::creationRequestForAssetFromImage(capture.originalImage);
            if (auto p = request->placeholderForCreatedAsset()) *placeholderId = p->localIdentifier();
        },
        [self, capture, movie, placeholderId](bool success, std::optional<ph::PhotosError>) {
            if (!success) return;
            dispatch::main().async([self, capture, movie, placeholderId] {
                auto s = self();
                if (!s || !s->photoManager) return;
                ph::FetchOptions options;
                // A movie is fetched with the manager's own options, so one they filter out gives
                // no asset even though it was saved. A photo is fetched without them.
                if (movie && s->photoManager->fetchOption) options = *s->photoManager->fetchOption;
                auto found =
                    ph::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({*placeholderId}, options);
                auto asset = found.firstObject();
                if (!asset) {
                    if (movie) {
                        // Set before the banner appears, in place of the limit text; hideBanner
                        // puts that back. A missing photo ends here without a message.
                        s->lblLimitationWarning->setText("Videos less than 1 second cannot be used.");
                        s->showLimitaionWarning();
                    }
                    return;
                }
                auto media = movie ? Media::initMediaWithPHAsset(asset)
                                   : Media::initMediaWithPHAssetImage(asset, capture.originalImage);
                // Like every other pick: the strip and the feed see it too.
                s->dicPickedModel[asset->localIdentifier()] = media;
                s->selectedMedia->push_back(media);
                s->photoManager->dictSelection[asset->localIdentifier()] = true;
                s->startFeed(media);
                s->selectedMediaCollectionView->reloadData();
                s->updateAddButton();
                // A capture that fills the selection starts the import at once: with a limit of 5
                // and 4 picks, this one makes 5.
                if (static_cast<std::int64_t>(s->dicPickedModel.size()) == s->iImageLimit)
                    s->btnDonePressed();
            });
        });
}

} // namespace mediapicker
