// Importing the picked items after Done: one request at a time, in strip order, cloud
// items downloaded with the overlay's progress and cancel; failures reported in one alert
// that offers to continue without them, retry them, or cancel.

#include "mediapicker/ReachabilityNotification.h"
#include "mediapicker/VRNMediaPickerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/AlertController.h"

#include <algorithm>

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

namespace {

// Every text of the import's alerts, in one place.
struct ImportAlertTexts {
    static constexpr const char* kInaccessibleTitle = "Inaccessible Files!";
    static constexpr const char* kUnsupportedTitleOne = "Unsupported File!";
    static constexpr const char* kUnsupportedTitleMany = "Unsupported Files!";
    static constexpr const char* kUnsupportedOne = "There is an unsupported file";
    static constexpr const char* kUnsupportedMany = "There are some unsupported files";
    static constexpr const char* kCloudOne = "an iCloud file";
    static constexpr const char* kCloudMany = "iCloud files";
    static constexpr const char* kMixedSome = "%s and %s. You can connect to a network and retry or you can "
                                              "continue without these inaccessible files.";
    static constexpr const char* kCloudSomeOne = "iCloud downloading was not successful since there is no "
                                                 "internet connection. You can connect to a network "
                                                 "and retry or continue without the iCloud file.";
    static constexpr const char* kCloudSomeMany = "iCloud downloading was not successful since there is no "
                                                  "internet connection. You can connect to a network "
                                                  "and retry or continue without these iCloud files.";
    static constexpr const char* kUnsupportedSomeOne =
        "There is an unsupported file. You can continue without the unsupported file.";
    static constexpr const char* kUnsupportedSomeMany =
        "There are some unsupported files. You can continue without these unsupported files.";
    static constexpr const char* kMixedNone = "Please choose another file since %s\niCloud downloading was "
                                              "not successful since there is no internet "
                                              "connection. Please connect to a network & try again.";
    static constexpr const char* kMixedNoneOne = "there is an unsupported file.";
    static constexpr const char* kMixedNoneMany = "there are some unsupported files.";
    static constexpr const char* kCloudNone =
        "iCloud downloading was not successful since there is no internet "
        "connection. Please connect to a network & try again.";
    static constexpr const char* kUnsupportedNone = "Please choose another file to continue.";
};

std::string formatImportText(const char* format, const std::string& a, const std::string& b = {}) {
    std::string out = format;
    auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    at = out.find("%s", at == std::string::npos ? 0 : at + a.size());
    if (at != std::string::npos) out.replace(at, 2, b);
    return out;
}

} // namespace

VRNMediaPickerController::AlertText VRNMediaPickerController::alertTextFor(bool anyImported, std::int64_t u,
                                                                           std::int64_t c) {
    using T = ImportAlertTexts;
    AlertText a;
    if (anyImported) {
        if (c > 0 && u > 0) {
            a.title = T::kInaccessibleTitle;
            a.message = formatImportText(T::kMixedSome, u == 1 ? T::kUnsupportedOne : T::kUnsupportedMany,
                                         c == 1 ? T::kCloudOne : T::kCloudMany);
            a.buttons = {"Continue Anyway", "Retry", "Cancel"};
        } else if (c > 0) {
            a.message = c == 1 ? T::kCloudSomeOne : T::kCloudSomeMany;
            a.buttons = {"Continue", "Retry", "Cancel"};
        } else {
            a.title = u == 1 ? T::kUnsupportedTitleOne : T::kUnsupportedTitleMany;
            a.message = u == 1 ? T::kUnsupportedSomeOne : T::kUnsupportedSomeMany;
            a.buttons = {"Continue", "Cancel"};
        }
    } else {
        if (c > 0 && u > 0) {
            a.title = T::kInaccessibleTitle;
            a.message = formatImportText(T::kMixedNone, u == 1 ? T::kMixedNoneOne : T::kMixedNoneMany);
            a.buttons = {"Cancel", "Retry"};
        } else if (c > 0) {
            a.message = T::kCloudNone;
            a.buttons = {"Cancel", "Retry"};
        } else {
            a.title = u == 1 ? T::kUnsupportedTitleOne : T::kUnsupportedTitleMany;
            a.message = T::kUnsupportedNone;
            a.buttons = {"OK"};
        }
    }
    return a;
}

std::int64_t VRNMediaPickerController::numOfInternetFailure(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchNoInternet;
    });
}

std::int64_t VRNMediaPickerController::numOfUnsupportedVideo(const std::vector<MediaPtr>& items) {
    return std::count_if(items.begin(), items.end(), [](const MediaPtr& m) {
        return m->fetchCompletionStatus == Media::kFetchUnsupported;
    });
}

bool VRNMediaPickerController::isNetConnnected() {
    return ReachabilityNotification::sharedMonitor(true)->probeNow();
}

void VRNMediaPickerController::btnDonePressed() {
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    cancelling->store(false);
    // The import and the hand-over follow the strip's order.
    arrPickedModel.clear();
    m_runOrder.clear();
    for (const auto& m : *selectedMedia)
        if (auto id = m->getMediaIdentifier(); id && dicPickedModel.count(*id) && dicPickedModel[*id] == m) {
            arrPickedModel.push_back(m);
            m_runOrder.push_back(*id);
        }
    for (const auto& [id, m] : dicPickedModel)
        if (std::find(arrPickedModel.begin(), arrPickedModel.end(), m) == arrPickedModel.end()) {
            arrPickedModel.push_back(m);
            m_runOrder.push_back(id);
        }
    arrUnsuccessfulMedia.clear();
    m_imported.clear();
    const auto n = static_cast<std::int64_t>(arrPickedModel.size());
    startSyncOperationForIndex(n - 1, n);
}

void VRNMediaPickerController::removeSelection() {
    auto it = std::find(arrPickedModel.begin(), arrPickedModel.end(), processingMediaModel);
    if (it != arrPickedModel.end()) arrPickedModel.erase(it);
}

void VRNMediaPickerController::importFailed(const MediaPtr& media, std::int64_t status, std::int64_t index,
                                            std::int64_t total) {
    media->fetchCompletionStatus = status;
    arrUnsuccessfulMedia.push_back(media);
    processingMediaModel = media;
    removeSelection();
    startSyncOperationForIndex(index - 1, total);
}

void VRNMediaPickerController::importDone(const MediaPtr& media, std::int64_t index, std::int64_t total) {
    media->fetchCompletionStatus = Media::kFetchImported;
    m_imported.insert(media.get());
    startSyncOperationForIndex(index - 1, total);
}

void VRNMediaPickerController::startSyncOperationForIndex(std::int64_t index, std::int64_t total) {
    if (index == -1) {
        finalizeDone();
        cancelling->store(false);
        viewProgress->setHidden(true);
        return;
    }
    if (arrPickedModel.empty() || index < 0 || index >= static_cast<std::int64_t>(arrPickedModel.size()))
        return;
    auto media = arrPickedModel[static_cast<std::size_t>(index)];
    processingMediaModel = media;
    if (cancelling->load()) {
        viewProgress->setHidden(true);
        importFailed(media, Media::kFetchUnsupported, index, total);
        return;
    }
    // A retry asks again only for the items that failed.
    if (m_imported.count(media.get())) {
        startSyncOperationForIndex(index - 1, total);
        return;
    }
    viewProgress->setProgress(0);
    viewProgress->updateCompletionCount(total - index, total);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    std::weak_ptr<PickerDownloadProgress> weakOverlay = viewProgress;
    auto flag = cancelling;
    auto progress = [flag, weakOverlay](double p, const std::optional<ph::PhotosError>& error, bool* stop,
                                        const ph::ImageRequestInfo&) {
        if (flag->load()) {
            *stop = true;
            return;
        }
        if (error) return;
        dispatch::main().async([weakOverlay, p] {
            auto overlay = weakOverlay.lock();
            if (!overlay) return;
            overlay->setHidden(false);
            overlay->superview()->bringSubviewToFront(overlay);
            overlay->showCancelBtn();
            overlay->setProgress(p);
        });
    };
    const auto type = media->getMediaType();
    if (type == 1) {
        ph::ImageRequestOptions options;
        options.deliveryMode = ph::ImageRequestDeliveryMode::HighQualityFormat;
        options.networkAccessAllowed = true;
        options.resizeMode = ph::ImageRequestResizeMode::Exact;
        options.progressHandler = progress;
        const bool wasCloud = media->getAsset()->isCloudOnly();
        auto id = ph::ImageManager::defaultManager().requestImageForAsset(
            media->getAsset(), imageSize, ph::ContentMode::AspectFit, options,
            [weak, media, index, total, wasCloud](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                dispatch::main().async([weak, media, index, total, image, wasCloud] {
                    auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
                    if (!s) return;
                    if (image) {
                        media->setImage(image);
                        // A cloud photo's image reaches the feed here, once it was downloaded.
                        const std::string mid = media->getMediaIdentifier().value_or("");
                        if (wasCloud && !s->m_fed.count(mid))
                            if (auto host = s->collageDelegate.lock()) {
                                s->m_fed.insert(mid);
                                host->updateImagWithFullResImage(media->getMediaImage(), mid);
                            }
                        s->importDone(media, index, total);
                        return;
                    }
                    std::int64_t status = Media::kFetchUnsupported;
                    if (!s->cancelling->load() && !s->isNetConnnected()) status = Media::kFetchNoInternet;
                    s->importFailed(media, status, index, total);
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
                const bool usable = hasTrack && video->isReadable() && video->isPlayable() &&
                                    video->isComposable() && video->isExportable();
                const bool cloudError = info.error && info.error->domain == ph::kCloudErrorDomain;
                dispatch::main().async([weak, media, index, total, video, hasTrack, usable, cloudError] {
                    auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
                    if (!s) return;
                    const bool accept = s->cancelling->load() ? hasTrack : usable;
                    if (accept) {
                        media->setAvAsset(video);
                        s->importDone(media, index, total);
                        return;
                    }
                    std::int64_t status = Media::kFetchUnsupported;
                    if (!s->cancelling->load() && cloudError && !s->isNetConnnected())
                        status = Media::kFetchNoInternet;
                    s->importFailed(media, status, index, total);
                });
            });
        arrCloudReqId.push_back(id);
    }
}

void VRNMediaPickerController::finalizeDone() {
    btnDone->userInteractionEnabled = true;
    if (cancelling->load()) {
        clearSelections();
        return;
    }
    if (arrUnsuccessfulMedia.empty()) {
        didFinishPickingMediaInfo();
        return;
    }
    const auto u = numOfUnsupportedVideo(arrUnsuccessfulMedia);
    const auto c = numOfInternetFailure(arrUnsuccessfulMedia);
    const auto text = alertTextFor(!arrPickedModel.empty(), u, c);
    auto alert = ui::AlertController::create(text.title, text.message);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNMediaPickerController>(weak.lock()); };
    for (const auto& title : text.buttons) {
        if (title == "Cancel" || title == "OK") {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Cancel, [self](ui::AlertAction&) {
                    if (auto s = self()) s->cancelAction();
                }));
        } else if (title == "Retry") {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
                    if (auto s = self()) s->retryAction();
                }));
        } else {
            alert->addAction(
                ui::AlertAction::create(title, ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
                    if (auto s = self()) s->didFinishPickingMediaInfo();
                }));
        }
    }
    presentViewController(alert, true);
}

void VRNMediaPickerController::retryAction() {
    for (const auto& m : arrUnsuccessfulMedia)
        arrPickedModel.push_back(m);
    arrUnsuccessfulMedia.clear();
    // Back into strip order; the imported ones are skipped by the run.
    auto position = [this](const MediaPtr& m) {
        auto id = m->getMediaIdentifier().value_or("");
        return std::find(m_runOrder.begin(), m_runOrder.end(), id) - m_runOrder.begin();
    };
    std::stable_sort(arrPickedModel.begin(), arrPickedModel.end(),
                     [&](const MediaPtr& a, const MediaPtr& b) { return position(a) < position(b); });
    if (dicPickedModel.empty()) return;
    btnDone->userInteractionEnabled = false;
    cancelling->store(false);
    const auto n = static_cast<std::int64_t>(arrPickedModel.size());
    startSyncOperationForIndex(n - 1, n);
}

void VRNMediaPickerController::didFinishPickingMediaInfo() {
    const std::vector<MediaPtr> delivered = arrPickedModel;
    if (auto d = pickerControllerDelegate.lock())
        d->mediaPickerDidFinishPickingMediaWithInfo(this, delivered);
    okAction();
}

void VRNMediaPickerController::cancelDownload() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto flag = cancelling;
    flag->store(true);
    dispatch::main().async([weak] {
        auto s = std::static_pointer_cast<VRNMediaPickerController>(weak.lock());
        if (!s) return;
        s->cancelling->store(true);
        for (auto id : s->arrCloudReqId)
            ph::ImageManager::defaultManager().cancelImageRequest(id);
    });
}

} // namespace mediapicker
