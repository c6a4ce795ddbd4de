#pragma once
// One import of the picked items after Done: one request at a time, from the last item to
// the first, cloud items downloaded with the overlay's progress and cancel. Items that
// fail are set aside with their reason; a retry asks again only for those, back in strip
// order, skipping what this run already imported. The picker screen owns the run, starts
// it and shows its outcome (the hand-over or the failure alert).
//
// Main thread only; the library's callbacks are moved to the main queue.

#include "mediapicker/Media.h"
#include "mediapicker/PickedPhotoImages.h"
#include "mediapicker/PickerDownloadProgress.h"
#include "platform/photos/PhotosTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mediapicker {

class PickerImportRun : public std::enable_shared_from_this<PickerImportRun> {
public:
    struct Hooks {
        // A cloud photo's image arrived once it was downloaded (the feed never had it).
        std::function<void(const MediaPtr&)> cloudImageArrived;
        // Every item was asked for: the run's outcome is in `arrPickedModel` (imported) and
        // `arrUnsuccessfulMedia` (failed, with their status), or it was cancelled.
        std::function<void()> finished;
        // Whether a failure was the connection's (asked only after a failure).
        std::function<bool()> isNetConnected;
        // The picker's decoded picks: a photo decoded there (or on its way) is taken from
        // there, the very picture the feed had, instead of being decoded again.
        std::shared_ptr<PickedPhotoImages> images;
    };

    PickerImportRun(Hooks hooks, std::weak_ptr<PickerDownloadProgress> overlay);

    // The picked items in the strip's order (then any picked item the strip lacks), with
    // their identifiers: the order of the import and of the hand-over.
    static void inStripOrder(const std::vector<MediaPtr>& strip,
                             const std::map<std::string, MediaPtr>& picked, std::vector<MediaPtr>& items,
                             std::vector<std::string>& identifiers);

    // Imports `items` (strip order; `identifiers` alike) at `imageSize`.
    void start(std::vector<MediaPtr> items, std::vector<std::string> identifiers,
               platform::graphics::Size imageSize);
    // Puts the failed items back among the run's items, in strip order, for a retry
    // (`startSyncOperationForIndex` from the last; what was imported is skipped).
    void requeueFailed();
    // Stops the run: its open requests are cancelled and the rest fail as unsupported.
    void cancel();
    bool isCancelling() const { return m_cancelling->load(); }
    void clearCancel() { m_cancelling->store(false); }
    // Forgets the run's items (and, when asked, what it already imported).
    void reset(bool forgetImported);

    std::vector<MediaPtr> arrPickedModel;
    std::vector<MediaPtr> arrUnsuccessfulMedia;
    std::vector<platform::photos::ImageRequestID> arrCloudReqId;
    MediaPtr processingMediaModel;

    void startSyncOperationForIndex(std::int64_t index, std::int64_t total);

private:
    void importDone(const MediaPtr& media, std::int64_t index, std::int64_t total);
    void importFailed(const MediaPtr& media, std::int64_t status, std::int64_t index, std::int64_t total);
    // A photo's answer (nullptr: none came), on the main queue.
    void photoAnswered(const MediaPtr& media, const platform::graphics::ImagePtr& image, bool wasCloud,
                       std::int64_t index, std::int64_t total);
    void removeSelection();
    void hideOverlay();
    bool netConnected() const;

    Hooks m_hooks;
    std::weak_ptr<PickerDownloadProgress> m_overlay;
    platform::graphics::Size m_imageSize;
    std::shared_ptr<std::atomic<bool>> m_cancelling = std::make_shared<std::atomic<bool>>(false);
    std::set<const Media*> m_imported; // records imported in this run (kept across a retry)
    std::vector<std::string> m_runOrder;
};

} // namespace mediapicker
