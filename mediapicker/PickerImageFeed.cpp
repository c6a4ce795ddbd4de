#include "mediapicker/PickerImageFeed.h"

#include "mediapicker/PickerImportAlerts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/photos/ImageManager.h"

#include <algorithm>

namespace mediapicker {

namespace gfx = platform::graphics;
namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

namespace {
constexpr double kFeedFailureGatherSeconds = 0.3;
} // namespace

MediaPtr PickerImageFeed::currentPick(const std::string& id) const {
    auto it = m_hooks.picked->find(id);
    return it == m_hooks.picked->end() ? nullptr : it->second;
}

std::vector<std::string> PickerImageFeed::pickedIdentifiers() const {
    std::vector<std::string> ids;
    if (auto strip = m_hooks.strip.lock())
        for (const auto& m : *strip)
            if (auto id = m->getMediaIdentifier()) ids.push_back(*id);
    for (const auto& [id, m] : *m_hooks.picked)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

void PickerImageFeed::start(const MediaPtr& media, gfx::Size imageSize) {
    if (!m_hooks.host() || !media->getAsset()) return;
    // A cloud-only photo is asked of the library with network access, so the host gets its
    // picture while the user picks; the import at Done then finds it on the device.
    const std::string id = media->getMediaIdentifier().value_or("");
    std::weak_ptr<PickerImageFeed> weak = weak_from_this();
    std::weak_ptr<Media> weakMedia = media;
    auto images = m_hooks.images;
    if (images && images->serves(media->getAsset(), imageSize, ph::ContentMode::AspectFit)) {
        images->request(media->getAsset(), imageSize, ph::ContentMode::AspectFit,
                        [weak, weakMedia, id](gfx::ImagePtr image) {
                            if (!image) {
                                if (auto self = weak.lock()) self->answered(id, weakMedia, nullptr, false);
                                return;
                            }
                            // The quick degraded picture, scaled from the final one off the
                            // main thread; both are handed on in the order a library request
                            // gives them.
                            const gfx::Size small = ph::ImageManager::degradedSize(
                                {double(image->pixelWidth()), double(image->pixelHeight())});
                            dispatch::global().async([weak, weakMedia, id, image, small] {
                                auto degraded = gfx::ImageUtils::resize(image, static_cast<int>(small.width),
                                                                        static_cast<int>(small.height));
                                dispatch::main().async([weak, weakMedia, id, image, degraded] {
                                    auto self = weak.lock();
                                    if (!self) return;
                                    if (degraded) self->answered(id, weakMedia, degraded, true);
                                    self->answered(id, weakMedia, image, false);
                                });
                            });
                        });
        return;
    }
    ph::ImageRequestOptions options;
    options.deliveryMode = ph::ImageRequestDeliveryMode::Opportunistic;
    options.resizeMode = ph::ImageRequestResizeMode::Exact;
    options.networkAccessAllowed = true;
    ph::ImageManager::defaultManager().requestImageForAsset(
        media->getAsset(), imageSize, ph::ContentMode::AspectFit, options,
        [weak, weakMedia, id](gfx::ImagePtr image, const ph::ImageRequestInfo& info) {
            dispatch::main().async([weak, weakMedia, id, image, info] {
                auto self = weak.lock();
                if (!self || info.cancelled) return;
                // A cloud photo that could not come down now (no connection) is no unreadable
                // photo: the import at Done tries again and reports it as such.
                if (!image && info.inCloud) return;
                self->answered(id, weakMedia, image, info.degraded);
            });
        });
}

void PickerImageFeed::answered(const std::string& id, const std::weak_ptr<Media>& weakMedia,
                               const gfx::ImagePtr& image, bool degraded) {
    // An image for an item that was unpicked (or picked again since) is dropped.
    auto current = currentPick(id);
    if (!current || current != weakMedia.lock()) return;
    auto host = m_hooks.host();
    if (!host) return;
    if (!image) {
        // The final answer brought no picture: the photo cannot be read.
        if (!degraded) failed(id);
        return;
    }
    m_fed.insert(id);
    if (degraded)
        host->addImageWithDegradedImage(image, id);
    else
        host->updateImagWithFullResImage(image, id);
}

void PickerImageFeed::deliverDownloaded(const MediaPtr& media) {
    const std::string id = media->getMediaIdentifier().value_or("");
    if (m_fed.count(id)) return;
    if (auto host = m_hooks.host()) {
        m_fed.insert(id);
        host->updateImagWithFullResImage(media->getMediaImage(), id);
    }
}

void PickerImageFeed::failed(const std::string& id) {
    if (std::find(m_feedFailures.begin(), m_feedFailures.end(), id) == m_feedFailures.end())
        m_feedFailures.push_back(id);
    if (m_feedAlertPending) return;
    m_feedAlertPending = true;
    // Photos picked together fail close together: one alert, a moment later, counts them all.
    std::weak_ptr<PickerImageFeed> weak = weak_from_this();
    dispatch::main().after(kFeedFailureGatherSeconds, [weak] {
        if (auto s = weak.lock()) s->showFailureAlert();
    });
}

void PickerImageFeed::showFailureAlert() {
    // Only photos still picked count; one unpicked meanwhile needs no answer.
    std::erase_if(m_feedFailures, [this](const std::string& id) { return !currentPick(id); });
    if (m_feedFailures.empty()) {
        m_feedAlertPending = false;
        return;
    }
    const auto failed = m_feedFailures;
    const auto u = static_cast<std::int64_t>(failed.size());
    const bool anyLeft = static_cast<std::int64_t>(m_hooks.picked->size()) > u;
    const auto text = PickerImportAlerts::alertTextFor(anyLeft, u, 0);
    std::weak_ptr<PickerImageFeed> weak = weak_from_this();
    // Unpicks the failed photos, or every picked one when `all`, then shows the table again
    // for photos that failed while this one was up.
    auto answer = [weak, failed](bool all) {
        auto s = weak.lock();
        if (!s) return;
        const std::vector<std::string> ids = all ? s->pickedIdentifiers() : failed;
        std::erase_if(s->m_feedFailures, [&](const std::string& id) {
            return all || std::find(failed.begin(), failed.end(), id) != failed.end();
        });
        for (const auto& id : ids)
            s->m_hooks.unpick(id);
        s->m_feedAlertPending = false;
        if (!s->m_feedFailures.empty()) {
            s->m_feedAlertPending = true;
            s->showFailureAlert();
        }
    };
    PickerImportAlerts::Answers answers;
    answers.cancel = [answer] { answer(true); };
    answers.retry = [answer] { answer(false); };
    answers.proceed = [answer] { answer(false); };
    m_hooks.present(PickerImportAlerts::alertFor(text, answers));
}

} // namespace mediapicker
