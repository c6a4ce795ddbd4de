/*
 * Makes one PickerImportRun on first use and turns its end into a call on the screen's hooks. The
 * run reports through finished(), which clears, delivers or presents an alert. The alert's Retry
 * sends the same run round again, so control comes back to finished() until the user continues or
 * cancels.
 */
#include "mediapicker/PickerImportFlow.h"

#include "mediapicker/PickerImportAlerts.h"
#include "mediapicker/ReachabilityNotification.h"

namespace mediapicker {

bool PickerImportFlow::isNetConnected() {
    return ReachabilityNotification::sharedMonitor(true)->probeNow();
}

// The same run is kept because a retry needs its failed and imported items. Its hooks hold the
// flow weakly, as the flow owns the run and a strong reference would keep both alive.
std::shared_ptr<PickerImportRun> PickerImportFlow::run() {
    if (m_run) return m_run;
    std::weak_ptr<PickerImportFlow> weak = weak_from_this();
    PickerImportRun::Hooks hooks;
    hooks.cloudImageArrived = [weak](const MediaPtr& media) {
        // A cloud photo's image reaches the feed here, once it was downloaded.
        if (auto s = weak.lock()) s->m_hooks.cloudImageArrived(media);
    };
    hooks.finished = [weak] {
        if (auto s = weak.lock()) s->finished();
    };
    hooks.isNetConnected = [weak] { return weak.lock() && isNetConnected(); };
    hooks.images = m_hooks.images;
    m_run = std::make_shared<PickerImportRun>(std::move(hooks), m_overlay);
    return m_run;
}

void PickerImportFlow::finished() {
    m_hooks.setDoneEnabled(true);
    auto run = this->run();
    if (run->isCancelling()) {
        m_hooks.clear();
        return;
    }
    if (run->arrUnsuccessfulMedia.empty()) {
        deliver();
        return;
    }
    const auto u = PickerImportAlerts::numOfUnsupportedVideo(run->arrUnsuccessfulMedia);
    const auto c = PickerImportAlerts::numOfInternetFailure(run->arrUnsuccessfulMedia);
    // Failed items have left arrPickedModel by now, so a non-empty list means something was
    // imported.
    const auto text = PickerImportAlerts::alertTextFor(!run->arrPickedModel.empty(), u, c);
    std::weak_ptr<PickerImportFlow> weak = weak_from_this();
    PickerImportAlerts::Answers answers;
    answers.cancel = [weak] {
        if (auto s = weak.lock()) s->m_hooks.clear();
    };
    answers.retry = [weak] {
        if (auto s = weak.lock()) s->retry();
    };
    answers.proceed = [weak] {
        if (auto s = weak.lock()) s->deliver();
    };
    m_hooks.present(PickerImportAlerts::alertFor(text, answers));
}

void PickerImportFlow::retry() {
    auto run = this->run();
    run->requeueFailed();
    if (!m_hooks.anythingPicked()) return;
    m_hooks.setDoneEnabled(false);
    // A cancel flag still set would make the run fail every item.
    run->clearCancel();
    const auto n = static_cast<std::int64_t>(run->arrPickedModel.size());
    run->startSyncOperationForIndex(n - 1, n);
}

void PickerImportFlow::deliver() {
    // Copied first, so the list handed over stays whole if the hook resets the run.
    const std::vector<MediaPtr> delivered = run()->arrPickedModel;
    m_hooks.deliver(delivered);
}

} // namespace mediapicker
