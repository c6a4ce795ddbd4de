// Importing the picked items: one request at a time, cloud items downloaded with the
// overlay's progress, failures set aside for the screen's alert.

#include "mediapicker/PickerImportRun.h"

#include "platform/foundation/Dispatch.h"
#include "platform/photos/ImageManager.h"

#include <algorithm>

namespace mediapicker {

namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

PickerImportRun::PickerImportRun(Hooks hooks, std::weak_ptr<PickerDownloadProgress> overlay)
    : m_hooks(std::move(hooks)), m_overlay(std::move(overlay)) {}

// The identifiers are kept as the order that requeueFailed() restores. Items are worked from the
// last to the first: three start at index 2, while an empty list starts at -1 and so finishes at
// once.
void PickerImportRun::start(std::vector<MediaPtr> items, std::vector<std::string> identifiers,
                            gfx::Size imageSize) {
    arrPickedModel = std::move(items);
    m_runOrder = std::move(identifiers);
    m_imageSize = imageSize;
    arrUnsuccessfulMedia.clear();
    m_imported.clear();
    // The block queued by cancel() can raise the flag again after the earlier run has ended, so it
    // is lowered before a new one.
    m_cancelling->store(false);
    const auto n = static_cast<std::int64_t>(arrPickedModel.size());
    startSyncOperationForIndex(n - 1, n);
}

void PickerImportRun::requeueFailed() {
    for (const auto& m : arrUnsuccessfulMedia)
        arrPickedModel.push_back(m);
    arrUnsuccessfulMedia.clear();
    // Back into strip order; the imported ones are skipped by the run.
    auto position = [this](const MediaPtr& m) {
        // An identifier missing from the run order gets the end position and sorts last. For order
        // A, B, C, D with C and then A failed, the list is B, D, C, A before the sort and A, B, C,
        // D after it.
        auto id = m->getMediaIdentifier().value_or("");
        return std::find(m_runOrder.begin(), m_runOrder.end(), id) - m_runOrder.begin();
    };
    std::stable_sort(arrPickedModel.begin(), arrPickedModel.end(),
                     [&](const MediaPtr& a, const MediaPtr& b) { return position(a) < position(b); });
}

// Raises the flag at once, so a progress handler can stop its download before the main queue gets
// to the block. The run is not ended here: when the open request answers, the remaining items pass
// through the cancelled branch of startSyncOperationForIndex down to the usual finish.
void PickerImportRun::cancel() {
    std::weak_ptr<PickerImportRun> weak = weak_from_this();
    m_cancelling->store(true);
    dispatch::main().async([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_cancelling->store(true);
        for (auto id : s->arrCloudReqId)
            ph::ImageManager::defaultManager().cancelImageRequest(id);
    });
}

// Does not cancel an open request; its answer may still arrive and find the list empty.
void PickerImportRun::reset(bool forgetImported) {
    arrUnsuccessfulMedia.clear();
    arrPickedModel.clear();
    if (forgetImported) m_imported.clear();
}

void PickerImportRun::hideOverlay() {
    if (auto overlay = m_overlay.lock()) overlay->setHidden(true);
}

// Without a hook the run counts as offline.
bool PickerImportRun::netConnected() const {
    return m_hooks.isNetConnected && m_hooks.isNetConnected();
}

// Finds the item by record, not by index, so processingMediaModel must be set first.
void PickerImportRun::removeSelection() {
    auto it = std::find(arrPickedModel.begin(), arrPickedModel.end(), processingMediaModel);
    if (it != arrPickedModel.end()) arrPickedModel.erase(it);
}

// Removing an item moves only those behind it, which are already done, so index - 1 still names
// the next one. If B of A, B, C fails at index 1, the list becomes A, C and the run goes on with A
// at 0. The total stays 3, which keeps the overlay's count right.
void PickerImportRun::importFailed(const MediaPtr& media, std::int64_t status, std::int64_t index,
                                   std::int64_t total) {
    media->fetchCompletionStatus = status;
    arrUnsuccessfulMedia.push_back(media);
    processingMediaModel = media;
    removeSelection();
    startSyncOperationForIndex(index - 1, total);
}

// The item stays in arrPickedModel, so what remains there at the end is the import's result.
void PickerImportRun::importDone(const MediaPtr& media, std::int64_t index, std::int64_t total) {
    media->fetchCompletionStatus = Media::kFetchImported;
    m_imported.insert(media.get());
    startSyncOperationForIndex(index - 1, total);
}

void PickerImportRun::photoAnswered(const MediaPtr& media, const gfx::ImagePtr& image, bool wasCloud,
                                    std::int64_t index, std::int64_t total) {
    if (image) {
        media->setImage(image);
        // The image is set before this call because the feed reads it from the media record.
        if (wasCloud && m_hooks.cloudImageArrived) m_hooks.cloudImageArrived(media);
        importDone(media, index, total);
        return;
    }
    std::int64_t status = Media::kFetchUnsupported;
    // A cancelled request may also come back without an image, so a cancel is not put down to the
    // network.
    if (!m_cancelling->load() && !netConnected()) status = Media::kFetchNoInternet;
    importFailed(media, status, index, total);
}

// One step of the run. The next step starts only when this item is done, failed or skipped, which
// keeps a single request open at a time. Index -1 marks the end.
void PickerImportRun::startSyncOperationForIndex(std::int64_t index, std::int64_t total) {
    if (index == -1) {
        // Called before the flag is lowered, so the screen's side can still tell a cancelled run
        // from a completed one.
        if (m_hooks.finished) m_hooks.finished();
        m_cancelling->store(false);
        hideOverlay();
        return;
    }
    // The list can be emptied by reset() while a request is open; an index that no longer fits
    // stops here without calling finished.
    if (arrPickedModel.empty() || index < 0 || index >= static_cast<std::int64_t>(arrPickedModel.size()))
        return;
    auto media = arrPickedModel[static_cast<std::size_t>(index)];
    processingMediaModel = media;
    // Checked before the imported set, so after a cancel even items imported earlier are taken out
    // of the list.
    if (m_cancelling->load()) {
        hideOverlay();
        importFailed(media, Media::kFetchUnsupported, index, total);
        return;
    }
    // A retry asks again only for the items that failed.
    if (m_imported.count(media.get())) {
        startSyncOperationForIndex(index - 1, total);
        return;
    }
    if (auto overlay = m_overlay.lock()) {
        overlay->setProgress(0);
        // Counts upwards while the index falls: index 3 of 4 items shows 1, index 0 shows 4.
        // Imported items skipped on a retry still move the count.
        overlay->updateCompletionCount(total - index, total);
    }
    std::weak_ptr<PickerImportRun> weak = weak_from_this();
    std::weak_ptr<PickerDownloadProgress> weakOverlay = m_overlay;
    // The handler holds the flag itself rather than the run, so it can read it even when the run
    // is gone.
    auto flag = m_cancelling;
    auto progress = [flag, weakOverlay](double p, const std::optional<ph::PhotosError>& error, bool* stop,
                                        const ph::ImageRequestInfo&) {
        if (flag->load()) {
            *stop = true;
            return;
        }
        // The request's result handler decides about failure, so an error here only leaves the
        // overlay as it is.
        if (error) return;
        dispatch::main().async([weakOverlay, p] {
            auto overlay = weakOverlay.lock();
            if (!overlay) return;
            // The run shows the overlay only here, so an item that reports no progress does not
            // bring it up.
            overlay->setHidden(false);
            overlay->superview()->bringSubviewToFront(overlay);
            overlay->showCancelBtn();
            overlay->setProgress(p);
        });
    };
    const auto type = media->getMediaType();
    auto images = m_hooks.images;
    // Uses the picker's own decode when it already holds one that fits. This answer goes straight
    // to photoAnswered, so it must arrive on the main thread, and it leaves no request id for
    // cancel().
    if (type == 1 && images && images->holds(media->getAsset()) &&
        images->serves(media->getAsset(), m_imageSize, ph::ContentMode::AspectFit)) {
        images->request(media->getAsset(), m_imageSize, ph::ContentMode::AspectFit,
                        [weak, media, index, total](gfx::ImagePtr image) {
                            if (auto s = weak.lock()) s->photoAnswered(media, image, false, index, total);
                        });
    } else if (type == 1) {
        ph::ImageRequestOptions options;
        // Every answer moves the run on one index, so a degraded picture ahead of the final one
        // would start the next item twice.
        options.deliveryMode = ph::ImageRequestDeliveryMode::HighQualityFormat;
        options.networkAccessAllowed = true;
        options.resizeMode = ph::ImageRequestResizeMode::Exact;
        options.progressHandler = progress;
        // Read before the request, since the download can change where the photo is stored.
        const bool wasCloud = media->getAsset()->isCloudOnly();
        auto id = ph::ImageManager::defaultManager().requestImageForAsset(
            media->getAsset(), m_imageSize, ph::ContentMode::AspectFit, options,
            [weak, media, index, total, wasCloud](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                dispatch::main().async([weak, media, index, total, image, wasCloud] {
                    if (auto s = weak.lock()) s->photoAnswered(media, image, wasCloud, index, total);
                });
            });
        arrCloudReqId.push_back(id);
    } else if (type == 2) {
        ph::VideoRequestOptions options;
        options.networkAccessAllowed = true;
        options.version = ph::VideoRequestVersion::Original;
        options.deliveryMode = ph::VideoRequestDeliveryMode::HighQualityFormat;
        options.progressHandler = progress;
        auto id = ph::ImageManager::defaultManager().requestAVAssetForVideo(
            media->getAsset(), options,
            [weak, media, index, total, flag](std::shared_ptr<platform::media::Asset> video,
                                              const ph::ImageRequestInfo& info) {
                // The usability probe reads the file: done here, off the main thread.
                const bool hasTrack = video && video->videoTrackCount() >= 1;
                // hasTrack comes first because it also rules out a null video.
                const bool usable = hasTrack && video->isReadable() && video->isPlayable() &&
                                    video->isComposable() && video->isExportable();
                const bool cloudError = info.error && info.error->domain == ph::kCloudErrorDomain;
                dispatch::main().async([weak, media, index, total, video, hasTrack, usable, cloudError] {
                    auto s = weak.lock();
                    if (!s) return;
                    // Once cancelled, a video track is enough; otherwise the video must pass the
                    // whole probe. A video that has a track but cannot be exported is accepted
                    // only during a cancel.
                    const bool accept = s->m_cancelling->load() ? hasTrack : usable;
                    if (accept) {
                        media->setAvAsset(video);
                        s->importDone(media, index, total);
                        return;
                    }
                    std::int64_t status = Media::kFetchUnsupported;
                    // Only a cloud error met while offline counts as a network failure. A video
                    // that arrived but is unusable stays unsupported, even without a connection.
                    if (!s->m_cancelling->load() && cloudError && !s->netConnected())
                        status = Media::kFetchNoInternet;
                    s->importFailed(media, status, index, total);
                });
            });
        arrCloudReqId.push_back(id);
    }
}

// Appends to both lists in step, so an item and its identifier share an index. With strip B, A, X
// and picked A, B, C, the result is B, A, C.
void PickerImportRun::inStripOrder(const std::vector<MediaPtr>& strip,
                                   const std::map<std::string, MediaPtr>& picked,
                                   std::vector<MediaPtr>& items, std::vector<std::string>& identifiers) {
    for (const auto& m : strip)
        if (auto id = m->getMediaIdentifier(); id) {
            auto it = picked.find(*id);
            // Passes over strip items that are no longer picked, or whose identifier now belongs
            // to another record.
            if (it == picked.end() || it->second != m) continue;
            items.push_back(m);
            identifiers.push_back(*id);
        }
    // Picked items the strip does not hold follow in the map's order, by identifier.
    for (const auto& [id, m] : picked)
        if (std::find(items.begin(), items.end(), m) == items.end()) {
            items.push_back(m);
            identifiers.push_back(id);
        }
}

} // namespace mediapicker
