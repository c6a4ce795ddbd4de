/*
 * Makes still pictures from an asset's video. The decoder is opened by the first request and kept
 * for the next ones, with m_mutex allowing one request at a time to use it. Background batches go
 * through the same copyImageAtTime, and cancelling works by a counter that each batch compares
 * with the value it started from.
 */
#include "platform/media/AssetImageGenerator.h"

#include "platform/foundation/Dispatch.h"
#include "platform/media/VideoDecoder.h"

#include <cmath>

namespace platform::media {

namespace {

// Zero means no limit to the decoder call, so a side of 0.3, which rounds to 0, is raised to 1 to
// remain a limit.
int pixelLimit(double side) {
    if (!std::isfinite(side) || side <= 0) return 0;
    return std::max(1, int(std::lround(side)));
}

} // namespace

AssetImageGenerator::AssetImageGenerator(std::shared_ptr<Asset> asset) : m_asset(std::move(asset)) {}

AssetImageGenerator::~AssetImageGenerator() = default;

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::create(std::shared_ptr<Asset> asset) {
    // Keeps m_asset non-null, as copyImageAtTime calls path() on it without a check.
    if (!asset) asset = Asset::create("");
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

graphics::ImagePtr AssetImageGenerator::copyImageAtTime(double time, double* actualTime, MediaError* error) {
    std::lock_guard lock(m_mutex);
    MediaError e;
    if (!m_decoder) {
        m_decoder = VideoDecoder::open(m_asset->path(), &e);
        // Dropping a decoder without video makes the next call report NoVideo again, where a kept
        // one would go on to seek.
        if (m_decoder && !m_decoder->hasVideo()) {
            m_decoder.reset();
            e = MediaError{MediaError::Code::NoVideo, "The file has no video track."};
        }
        if (!m_decoder) {
            if (error) *error = e;
            return nullptr;
        }
    }
    double before = requestedTimeToleranceBefore;
    // A NaN tolerance counts as zero, which asks for the exact frame.
    auto shown = m_decoder->seekFrame(time, std::isnan(before) ? 0 : before, &e);
    graphics::ImagePtr image;
    if (shown)
        image = m_decoder->currentImage(pixelLimit(maximumSize.width), pixelLimit(maximumSize.height),
                                        appliesPreferredTrackTransform);
    if (!shown || !image) {
        if (shown) e = MediaError{MediaError::Code::DecodeFailed, "The picture could not be converted."};
        // Start afresh next time: a failed decoder may be in any state.
        m_decoder.reset();
        if (error) *error = e;
        return nullptr;
    }
    if (actualTime) *actualTime = *shown;
    return image;
}

void AssetImageGenerator::generateImagesAsynchronously(std::vector<double> times, Handler handler) {
    if (!handler) return;
    auto self = shared_from_this();
    // Taken on the calling thread, so a cancel made before the task starts still counts. If a
    // batch holds 0 and a cancel raises the counter to 1, its remaining times are skipped, while a
    // batch started afterwards holds 1 and runs.
    std::uint64_t generation = m_cancelGeneration.load();
    foundation::dispatch::global().async([self, generation, times = std::move(times), handler]() {
        for (double t : times) {
            graphics::ImagePtr image;
            double actual = 0;
            std::optional<MediaError> failure;
            // Checked before each time; a picture already being decoded is finished and delivered.
            if (self->m_cancelGeneration.load() == generation) {
                MediaError e;
                image = self->copyImageAtTime(t, &actual, &e);
                if (!image) failure = e;
            }
            foundation::dispatch::main().async(
                [handler, t, image, actual, failure] { handler(t, image, actual, failure); });
        }
    });
}

void AssetImageGenerator::cancelAllImageGeneration() {
    ++m_cancelGeneration;
}

} // namespace platform::media
