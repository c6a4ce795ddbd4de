/*
 * Answers requests for an asset's picture, raw data or video, and prepares pictures ahead of time.
 * A request is registered under an id, its file is made available through CloudAssetFetcher, the
 * result is made from that file, and finish() gives the one final answer. Work runs on a global
 * queue, or on the calling thread for a synchronous request; picture and data answers of
 * asynchronous requests go to the main queue. The work holds the Shared state and not the manager,
 * and cancelling only sets a flag that the work checks between its steps.
 */
#include "platform/photos/ImageManager.h"

#include "platform/photos/PhotoDecodeCache.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnailDecoder.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/photos/CloudAssetFetcher.h"
#include "platform/photos/ImageCache.h"
#include "platform/photos/PhotoDecodeCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace platform::photos {

namespace fs = std::filesystem;
using namespace platform::foundation;
using graphics::ImageCodec;
using graphics::ImagePtr;
using graphics::ImageUtils;

// The state of one request, shared by the work, the queued answers and cancelImageRequest. The
// flags are atomic because they are read without the mutex. `cancelled` may be set at any moment;
// `done` is set once, by finish().
struct ImageManager::Request {
    ImageRequestID id = kInvalidImageRequestID;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
};

// Held through a shared_ptr by the work in flight, so it does not depend on the manager's
// lifetime. The mutex guards the requests and the wanted keys.
struct ImageManager::Shared {
    std::mutex mutex;
    std::map<ImageRequestID, std::shared_ptr<Request>> requests;
    std::shared_ptr<ImageCache> cache; // caching managers only
    // A key stays here until forgetPrepared or forgetAllPrepared takes it out; that removal is how
    // work already queued learns that its picture is no longer needed.
    std::set<std::string> wanted;      // keys being prepared ahead of time
};

namespace {

// The type identifier of a photo's data, as the platform names image formats.
std::string imageManagerUti(graphics::ImageFormat format) {
    // The switch lists the formats without a default, and an unknown one leaves it together with
    // JPEG, so the answer is never empty.
    switch (format) {
    case graphics::ImageFormat::PNG:
        return "public.png";
    case graphics::ImageFormat::GIF:
        return "com.compuserve.gif";
    case graphics::ImageFormat::WebP:
        return "org.webmproject.webp";
    case graphics::ImageFormat::HEIF:
        return "public.heic";
    case graphics::ImageFormat::JPEG:
    case graphics::ImageFormat::Unknown:
        break;
    }
    return "public.jpeg";
}

// One counter for all managers, so an id is unique in the process; it can still be cancelled only
// at the manager that gave it out.
std::atomic<ImageRequestID> g_nextRequestID{1};

// Requests at most this many pixels a side are for thumbnails (grids, strips, icons).
constexpr double kThumbnailSide = 512;

// Both sides must be positive, because a target of 0 x 0 asks for the whole picture. 512 x 512 is
// a thumbnail, 513 x 100 is not.
bool isThumbnailSize(graphics::Size target) {
    return target.width > 0 && target.height > 0 && target.width <= kThumbnailSide &&
           target.height <= kThumbnailSide;
}

// Removes a passing copy of a cloud item once its picture has been made.
struct TemporaryFile {
    // The path is kept only for a temporary outcome. For a lasting file it stays empty, and the
    // destructor then leaves the library's own file alone.
    explicit TemporaryFile(const CloudAssetFetcher::Outcome& outcome)
        : path(outcome.temporary ? outcome.file : fs::path()) {}
    ~TemporaryFile() {
        std::error_code ignored;
        if (!path.empty()) fs::remove(path, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    fs::path path;
};

// The quick stand-in of opportunistic delivery: a quarter of the full size, at most 128 px.
constexpr double kDegradedFraction = 0.25;
constexpr int kDegradedMaxSide = 128;

// The request is in the map before its work starts, so a cancel by id finds it even while the work
// still waits in a queue.
std::shared_ptr<ImageManager::Request> registerRequest(const std::shared_ptr<ImageManager::Shared>& shared) {
    auto r = std::make_shared<ImageManager::Request>();
    r->id = g_nextRequestID.fetch_add(1);
    std::lock_guard lock(shared->mutex);
    shared->requests[r->id] = r;
    return r;
}

void forget(const std::shared_ptr<ImageManager::Shared>& shared, ImageRequestID id) {
    std::lock_guard lock(shared->mutex);
    shared->requests.erase(id);
}

// Needs a picture with at least one pixel, as the longer side is a divisor. 4000 x 3000: a quarter
// is 1000, cut to 128, so s = 0.032 and the copy is 128 x 96. 400 x 100: a quarter is 100, so the
// copy is 100 x 25. For 4000 x 10 the short side would round to 0, and max() keeps it at 1.
ImagePtr degradedCopy(const ImagePtr& full) {
    const int longest = std::max(full->pixelWidth(), full->pixelHeight());
    const int side =
        std::clamp(static_cast<int>(std::lround(longest * kDegradedFraction)), 1, kDegradedMaxSide);
    const double s = double(side) / longest;
    return ImageUtils::resize(full, std::max(1, static_cast<int>(std::lround(full->pixelWidth() * s))),
                              std::max(1, static_cast<int>(std::lround(full->pixelHeight() * s))));
}

// A separate quick decode pays only for a JPEG whose full result needs a larger DCT scale
// than the smallest one; otherwise the degraded copy is made from the full result.
bool worthQuickDecode(const Asset& asset, const fs::path& file, graphics::Size target, ContentMode mode) {
    if (asset.mediaType() == MediaType::Video || asset.pixelWidth() <= 0 || asset.pixelHeight() <= 0)
        return false;
    unsigned char head[3] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(head), 3)) return false;
    }
    // The kind is read from the file's first bytes, not from its name; a file shorter than three
    // bytes has already been turned down.
    if (head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) return false;
    const graphics::Size want =
        ImageManager::resultSize(asset.pixelWidth(), asset.pixelHeight(), target, mode);
    return graphics::ImageThumbnailDecoder::dctScaleNumerator(asset.pixelWidth(), asset.pixelHeight(),
                                                              static_cast<int>(want.width),
                                                              static_cast<int>(want.height)) > 1;
}

// Runs `fn` on the main queue, or at once for synchronous requests.
void deliver(bool synchronous, std::function<void()> fn) {
    if (synchronous)
        fn();
    else
        dispatch::main().async(std::move(fn));
}

// The one final result of a request; a cancelled request answers "cancelled" instead.
template <class Handler>
void finish(const std::shared_ptr<ImageManager::Shared>& shared,
            const std::shared_ptr<ImageManager::Request>& req, bool synchronous, Handler handler,
            ImageRequestInfo info, std::function<void(Handler&, const ImageRequestInfo&, bool)> call) {
    deliver(synchronous, [shared, req, handler = std::move(handler), info, call = std::move(call)]() mutable {
        if (req->done.exchange(true)) return;
        // The mutex is released again before the handler runs, so the handler may start or cancel
        // requests itself.
        forget(shared, req->id);
        if (!handler) return;
        // Looked at when the answer is delivered, not when it was queued: a cancel that comes in
        // between still turns a finished picture into "cancelled".
        if (req->cancelled) {
            ImageRequestInfo cancelled;
            cancelled.requestID = req->id;
            cancelled.cancelled = true;
            call(handler, cancelled, false);
        } else {
            // The true says only that the request was not cancelled. A failure comes this way too,
            // with its error in `info` and an empty result.
            call(handler, info, true);
        }
    });
}

// Builds the callback that the fetcher asks during a download. It is built even without a handler,
// so that cancelling the request still breaks the download off. `last` points to a local of the
// work, so the callback must not be kept beyond the fetch.
std::function<bool(double)> progressBridge(const std::shared_ptr<ImageManager::Request>& req,
                                           const ProgressHandler& handler, double* last) {
    return [req, handler, last](double fraction) {
        *last = fraction;
        bool stop = false;
        if (handler) {
            ImageRequestInfo info;
            info.requestID = req->id;
            handler(fraction, std::nullopt, &stop, info);
        }
        // A stop from the handler counts as a cancel of the whole request, so finish() then
        // answers "cancelled".
        if (stop) req->cancelled = true;
        return !stop && !req->cancelled;
    };
}

void reportDownloadFailure(const std::shared_ptr<ImageManager::Request>& req, const ProgressHandler& handler,
                           const CloudAssetFetcher::Outcome& outcome, double last) {
    // Only a download that broke off is reported here. A cancel, a refusal for lack of network
    // permission and trouble with a local file reach the caller through the final result alone.
    if (!handler || !outcome.error || outcome.cancelled ||
        outcome.error->code == PhotosErrorCode::NetworkAccessRequired || !outcome.inCloud)
        return;
    bool stop = false;
    ImageRequestInfo info;
    info.requestID = req->id;
    info.inCloud = true;
    info.error = outcome.error;
    // Repeats the last fraction reached, 0 if there was none, now with the error. `stop` is
    // ignored because nothing is left to stop.
    handler(last, outcome.error, &stop, info);
}

} // namespace

ImageManager& ImageManager::defaultManager() {
    static ImageManager manager;
    return manager;
}

// No cache is made here: until enableCache is called, prepare() returns at once and requests
// decode from the file.
ImageManager::ImageManager() : m_shared(std::make_shared<Shared>()) {}

// Target sides are cut to whole pixels, so 200.7 enters the key as 200. The identifier comes
// first, so one prefix covers an asset's pictures of all sizes and modes.
std::string ImageManager::cacheKey(const Asset& asset, graphics::Size target, ContentMode mode) {
    // The file's date and size are part of the key: a replaced file never answers from the cache.
    return asset.localIdentifier() + "|" + std::to_string(asset.modificationDate().secondsSince1970) + "|" +
           std::to_string(asset.properties().fileSize) + "|" +
           std::to_string(static_cast<long long>(target.width)) + "x" +
           std::to_string(static_cast<long long>(target.height)) + "|" +
           std::to_string(static_cast<int>(mode));
}

// Works out the size of the result, without cropping or enlarging. 4000 x 3000 into 200 x 200: the
// ratios are 0.05 and 0.0667; fitting takes the smaller and gives 200 x 150, AspectFill the larger
// and gives 267 x 200, which overlaps the target. A 100 x 50 picture keeps its size, as the ratio
// is capped at 1. A target without a positive width and height means full size; a picture without
// pixels gives 0 x 0.
graphics::Size ImageManager::resultSize(int width, int height, graphics::Size target, ContentMode mode) {
    if (width <= 0 || height <= 0) return {};
    if (target.width <= 0 || target.height <= 0) return {double(width), double(height)};
    const double sx = target.width / width, sy = target.height / height;
    double s = mode == ContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
    s = std::min(s, 1.0);
    return {std::max(1.0, std::round(width * s)), std::max(1.0, std::round(height * s))};
}

namespace {
// A decode at the size a request for `asset` at `target` needs (0 x 0: whole), from `decode`.
template <typename Decode>
graphics::DecodeResult decodeForRequest(const Asset& asset, graphics::Size target, ContentMode mode,
                                        Decode&& decode) {
    // A reduced request is decoded reduced: the full picture of a very large photo is never
    // held in memory for a thumbnail.
    if (target.width > 0 && target.height > 0 && asset.pixelWidth() > 0 && asset.pixelHeight() > 0) {
        const graphics::Size want =
            ImageManager::resultSize(asset.pixelWidth(), asset.pixelHeight(), target, mode);
        return decode(static_cast<int>(want.width), static_cast<int>(want.height));
    }
    // Without a target, or when the asset's own size is unknown, no reduced size can be worked out
    // and the whole picture is decoded.
    return decode(0, 0);
}

// Upright and fitted to the request.
ImagePtr fittedImage(const ImagePtr& image, graphics::Size target, ContentMode mode) {
    // A sideways picture stored as 4000 x 3000 is seen as 3000 x 4000. The sides are swapped
    // before the size is worked out, or the target would be applied to the wrong ones.
    const bool sideways = image->isSideways();
    const int w = sideways ? image->pixelHeight() : image->pixelWidth();
    const int h = sideways ? image->pixelWidth() : image->pixelHeight();
    const graphics::Size size = ImageManager::resultSize(w, h, target, mode);
    // A picture that already has the right size is only turned upright, which spares a resampling.
    if (int(size.width) == w && int(size.height) == h) return ImageUtils::drawUpright(image);
    return ImageUtils::resize(image, static_cast<int>(size.width), static_cast<int>(size.height));
}

ImagePtr preparedFromDecode(const graphics::DecodeResult& decoded, graphics::Size target, ContentMode mode,
                            std::string* error) {
    if (!decoded) {
        if (error) *error = "the photo cannot be decoded: " + decoded.error;
        return nullptr;
    }
    return fittedImage(decoded.image->withScale(1.0), target, mode);
}
} // namespace

// Makes the final picture from a local file: the frame at time 0 for a video, a decode through the
// shared decode cache for a photo. Both are fitted afterwards, since a decode may come back larger
// than the size asked for. On failure it answers nullptr and fills in `error` if given.
ImagePtr ImageManager::prepareImage(const Asset& asset, const fs::path& file, graphics::Size target,
                                    ContentMode mode, std::string* error) {
    if (asset.mediaType() == MediaType::Video) {
        auto generator = media::AssetImageGenerator::create(media::Asset::create(file.string()));
        // Applies the rotation stored with the video track; without it a clip filmed upright could
        // come out lying on its side.
        generator->appliesPreferredTrackTransform = true;
        media::MediaError mediaError;
        ImagePtr image = generator->copyImageAtTime(0, nullptr, &mediaError);
        if (!image) {
            if (error) *error = "the video has no picture";
            return nullptr;
        }
        return fittedImage(image, target, mode);
    }
    const auto decoded = decodeForRequest(
        asset, target, mode, [&](int w, int h) { return PhotoDecodeCache::shared().decode(file, w, h); });
    return preparedFromDecode(decoded, target, mode, error);
}

// Unlike the overload that takes a path, this one has no video branch: whatever the asset's type,
// the file goes to the photo decoder.
ImagePtr ImageManager::prepareImage(const Asset& asset, const graphics::ImageFile& file,
                                    graphics::Size target, ContentMode mode, std::string* error) {
    const auto decoded = decodeForRequest(
        asset, target, mode, [&](int w, int h) { return PhotoDecodeCache::shared().decode(file, w, h); });
    return preparedFromDecode(decoded, target, mode, error);
}

// Gives the size degradedCopy would produce, without needing the picture, so the two must keep the
// same formula. 1000 x 750: a quarter is 250, cut to 128, so s = 0.128 and the answer is 128 x 96.
graphics::Size ImageManager::degradedSize(graphics::Size full) {
    const double longest = std::max(full.width, full.height);
    if (longest <= 0) return {};
    const int side =
        std::clamp(static_cast<int>(std::lround(longest * kDegradedFraction)), 1, kDegradedMaxSide);
    const double s = side / longest;
    return {std::max(1.0, std::round(full.width * s)), std::max(1.0, std::round(full.height * s))};
}

ImagePtr ImageManager::prepareDegradedImage(const Asset& asset, const fs::path& file, graphics::Size target,
                                            ContentMode mode) {
    if (asset.mediaType() == MediaType::Video || asset.pixelWidth() <= 0 || asset.pixelHeight() <= 0)
        return nullptr;
    const graphics::Size want =
        degradedSize(resultSize(asset.pixelWidth(), asset.pixelHeight(), target, mode));
    if (want.width <= 0) return nullptr;
    // The decoder picks the most reduced scale that still covers the small size: 1/8 for
    // any photo worth a quick stand-in.
    auto decoded =
        PhotoDecodeCache::shared().decode(file, static_cast<int>(want.width), static_cast<int>(want.height));
    if (!decoded) return nullptr;
    ImagePtr image = decoded.image->withScale(1.0);
    const bool sideways = image->isSideways();
    const int w = sideways ? image->pixelHeight() : image->pixelWidth();
    const int h = sideways ? image->pixelWidth() : image->pixelHeight();
    // The size follows the full picture's result, not the reduced decode's.
    if (int(want.width) == w && int(want.height) == h) return ImageUtils::drawUpright(image);
    return ImageUtils::resize(image, static_cast<int>(want.width), static_cast<int>(want.height));
}

ImageRequestID ImageManager::requestImageForAsset(const AssetPtr& asset, graphics::Size targetSize,
                                                  ContentMode contentMode, const ImageRequestOptions& options,
                                                  ResultHandler resultHandler) {
    // The work captures this copy and not `this`, so it can run on without the manager.
    auto shared = m_shared;
    auto req = registerRequest(shared);
    const bool sync = options.synchronous;
    auto work = [shared, req, asset, targetSize, contentMode, options, resultHandler, sync]() {
        ImageRequestInfo info;
        info.requestID = req->id;
        auto finishWith = [&](ImagePtr image, ImageRequestInfo i) {
            finish<ResultHandler>(shared, req, sync, resultHandler, i,
                                  [image](ResultHandler& h, const ImageRequestInfo& inf, bool ok) {
                                      h(ok ? image : nullptr, inf);
                                  });
        };
        if (!asset) {
            info.error = PhotosError::photos(PhotosErrorCode::NotFound, "no asset");
            return finishWith(nullptr, info);
        }
        const std::string key = cacheKey(*asset, targetSize, contentMode);
        if (shared->cache)
            if (auto hit = shared->cache->get(key)) return finishWith(hit, info);
        // Checked before the fetch, so a request cancelled while it was queued starts no download.
        // finish() sees the flag and gives the "cancelled" answer.
        if (req->cancelled) return finishWith(nullptr, info);
        double last = 0;
        // A thumbnail of a cloud item (small, delivered opportunistically) comes from a passing
        // copy: only a request for the picture itself brings the original into the library.
        const bool thumbnail =
            options.deliveryMode == ImageRequestDeliveryMode::Opportunistic && isThumbnailSize(targetSize);
        auto outcome =
            thumbnail ? CloudAssetFetcher::temporaryCopy(asset, options.networkAccessAllowed,
                                                         progressBridge(req, options.progressHandler, &last))
                      : CloudAssetFetcher::makeLocal(asset, options.networkAccessAllowed,
                                                     progressBridge(req, options.progressHandler, &last));
        if (outcome.error) {
            reportDownloadFailure(req, options.progressHandler, outcome, last);
            info.error = outcome.error;
            info.inCloud = outcome.inCloud;
            info.cancelled = outcome.cancelled;
            return finishWith(nullptr, info);
        }
        TemporaryFile passing(outcome);
        // Opportunistic photo requests answer first with a quick picture from the most reduced
        // decode, before the full one is decoded.
        const bool quickFirst = options.deliveryMode == ImageRequestDeliveryMode::Opportunistic && !sync &&
                                worthQuickDecode(*asset, outcome.file, targetSize, contentMode);
        bool quickSent = false;
        if (quickFirst)
            if (ImagePtr small = prepareDegradedImage(*asset, outcome.file, targetSize, contentMode)) {
                quickSent = true;
                dispatch::main().async([req, resultHandler, small] {
                    if (req->done || req->cancelled || !resultHandler) return;
                    ImageRequestInfo degraded;
                    degraded.requestID = req->id;
                    degraded.degraded = true;
                    resultHandler(small, degraded);
                });
            }
        std::string error;
        ImagePtr full = prepareImage(*asset, outcome.file, targetSize, contentMode, &error);
        if (!full) {
            info.error = PhotosError::photos(PhotosErrorCode::Unreadable, error);
            return finishWith(nullptr, info);
        }
        if (req->cancelled) return finishWith(nullptr, info);
        // Here the small copy is itself the final answer. It is not cached, as the key stands for
        // the full result and a later request would be handed the reduced one.
        if (options.deliveryMode == ImageRequestDeliveryMode::FastFormat) {
            info.degraded = true;
            return finishWith(degradedCopy(full), info);
        }
        if (options.deliveryMode == ImageRequestDeliveryMode::Opportunistic && !sync && !quickSent) {
            ImagePtr small = degradedCopy(full);
            dispatch::main().async([req, resultHandler, small] {
                if (req->done || req->cancelled || !resultHandler) return;
                ImageRequestInfo degraded;
                degraded.requestID = req->id;
                degraded.degraded = true;
                resultHandler(small, degraded);
            });
        }
        // Stored before the answer goes out, so a handler that asks again for the same size can
        // already find it.
        if (shared->cache) shared->cache->put(key, full);
        finishWith(full, info);
    };
    if (sync)
        work();
    else
        dispatch::global().async(std::move(work));
    return req->id;
}

// Hands out the bytes of the original file as they are, neither decoded nor resized, and only for
// photos. A cloud item is always brought into the library for this, since the original itself is
// wanted.
ImageRequestID ImageManager::requestImageDataAndOrientationForAsset(const AssetPtr& asset,
                                                                    const ImageRequestOptions& options,
                                                                    DataHandler resultHandler) {
    auto shared = m_shared;
    auto req = registerRequest(shared);
    const bool sync = options.synchronous;
    auto work = [shared, req, asset, options, resultHandler, sync]() {
        ImageRequestInfo info;
        info.requestID = req->id;
        auto finishWith = [&](std::optional<Data> data, std::string uti, graphics::Orientation o,
                              ImageRequestInfo i) {
            finish<DataHandler>(
                shared, req, sync, resultHandler, i,
                [data = std::move(data), uti, o](DataHandler& h, const ImageRequestInfo& inf, bool ok) {
                    // After a cancel the bytes are held back, even if they had already been read.
                    if (ok)
                        h(data, uti, o, inf);
                    else
                        h(std::nullopt, "", graphics::Orientation::Up, inf);
                });
        };
        if (!asset || asset->mediaType() != MediaType::Image) {
            info.error = PhotosError::photos(PhotosErrorCode::InvalidInput, "not a photo");
            return finishWith(std::nullopt, "", graphics::Orientation::Up, info);
        }
        double last = 0;
        auto outcome = CloudAssetFetcher::makeLocal(asset, options.networkAccessAllowed,
                                                    progressBridge(req, options.progressHandler, &last));
        if (outcome.error) {
            reportDownloadFailure(req, options.progressHandler, outcome, last);
            info.error = outcome.error;
            info.inCloud = outcome.inCloud;
            info.cancelled = outcome.cancelled;
            return finishWith(std::nullopt, "", graphics::Orientation::Up, info);
        }
        std::string error;
        auto bytes = Sandbox::readFile(outcome.file, &error);
        if (!bytes) {
            info.error = PhotosError::photos(PhotosErrorCode::Unreadable, error);
            return finishWith(std::nullopt, "", graphics::Orientation::Up, info);
        }
        // The type is told from the content and not from the file's name. The orientation is
        // handed over beside it, because the bytes are not turned upright.
        const auto format = ImageCodec::detectFormat(bytes->data(), bytes->size());
        const std::string uti = imageManagerUti(format);
        const auto orientation =
            graphics::orientationFromExif(ImageCodec::exifOrientation(bytes->data(), bytes->size()));
        finishWith(std::move(bytes), uti, orientation, info);
    };
    if (sync)
        work();
    else
        dispatch::global().async(std::move(work));
    return req->id;
}

// Works in the background only and has no synchronous form; the handler must be ready to be called
// away from the main queue.
ImageRequestID ImageManager::requestAVAssetForVideo(const AssetPtr& asset, const VideoRequestOptions& options,
                                                    VideoHandler resultHandler) {
    auto shared = m_shared;
    auto req = registerRequest(shared);
    dispatch::global().async([shared, req, asset, options, resultHandler]() {
        ImageRequestInfo info;
        info.requestID = req->id;
        auto answer = [&](std::shared_ptr<media::Asset> video, ImageRequestInfo i) {
            // Video results stay on this background queue.
            finish<VideoHandler>(shared, req, true, resultHandler, i,
                                 [video](VideoHandler& h, const ImageRequestInfo& inf, bool ok) {
                                     h(ok ? video : nullptr, inf);
                                 });
        };
        if (!asset || asset->mediaType() != MediaType::Video) {
            info.error = PhotosError::photos(PhotosErrorCode::InvalidInput, "not a video");
            return answer(nullptr, info);
        }
        double last = 0;
        // The answer refers to the file by its path, so the file has to remain: makeLocal is used
        // here and never a temporary copy.
        auto outcome = CloudAssetFetcher::makeLocal(asset, options.networkAccessAllowed,
                                                    progressBridge(req, options.progressHandler, &last));
        if (outcome.error) {
            reportDownloadFailure(req, options.progressHandler, outcome, last);
            info.error = outcome.error;
            info.inCloud = outcome.inCloud;
            info.cancelled = outcome.cancelled;
            return answer(nullptr, info);
        }
        answer(media::Asset::create(outcome.file.string()), info);
    });
    return req->id;
}

// Each call starts with an empty cache. The pictures of an earlier one are not carried over, and
// whoever still holds that cache keeps it alive.
void ImageManager::enableCache(std::size_t maxBytes) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->cache = std::make_shared<ImageCache>(maxBytes);
}

std::shared_ptr<ImageCache> ImageManager::cache() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->cache;
}

// Decodes a picture into the cache at low priority, with no id and no handler; a failed fetch or
// decode simply leaves the cache as it was. Needs enableCache first. Small targets use a passing
// copy, so preparing a grid of thumbnails does not bring cloud originals into the library.
void ImageManager::prepare(const AssetPtr& asset, graphics::Size targetSize, ContentMode contentMode,
                           bool networkAccessAllowed) {
    auto shared = m_shared;
    if (!asset || !shared->cache) return;
    const std::string key = cacheKey(*asset, targetSize, contentMode);
    {
        std::lock_guard lock(shared->mutex);
        // insert() tells whether the key is new, so calling again for a wanted picture does not
        // queue a second decode.
        if (!shared->wanted.insert(key).second) return;
    }
    if (shared->cache->get(key)) return;
    dispatch::global(dispatch::Priority::Low)
        .async([shared, asset, targetSize, contentMode, networkAccessAllowed, key] {
            {
                std::lock_guard lock(shared->mutex);
                // The picture may have been given up while this block waited in the queue; then
                // neither a download nor a decode is started.
                if (!shared->wanted.count(key)) return;
            }
            auto outcome = isThumbnailSize(targetSize)
                               ? CloudAssetFetcher::temporaryCopy(asset, networkAccessAllowed, {})
                               : CloudAssetFetcher::makeLocal(asset, networkAccessAllowed, {});
            if (outcome.error) return;
            TemporaryFile passing(outcome);
            ImagePtr image = prepareImage(*asset, outcome.file, targetSize, contentMode, nullptr);
            // The lock covers both the check and the put. forgetPrepared takes the key out under
            // the same lock and clears the cache afterwards, so a picture given up is either not
            // stored or removed right after.
            std::lock_guard lock(shared->mutex);
            if (image && shared->wanted.count(key)) shared->cache->put(key, image);
        });
}

// Takes the same size and mode as the call to prepare(), since the key is built from them again. A
// picture that an ordinary request cached under that key goes too.
void ImageManager::forgetPrepared(const AssetPtr& asset, graphics::Size targetSize, ContentMode contentMode) {
    if (!asset) return;
    const std::string key = cacheKey(*asset, targetSize, contentMode);
    std::shared_ptr<ImageCache> cache;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wanted.erase(key);
        cache = m_shared->cache;
    }
    if (cache) cache->remove(key);
}

void ImageManager::forgetAllPrepared() {
    std::shared_ptr<ImageCache> cache;
    {
        std::lock_guard lock(m_shared->mutex);
        // Clearing the keys first keeps running work from putting its picture into the cache after
        // it has been emptied.
        m_shared->wanted.clear();
        cache = m_shared->cache;
    }
    if (cache) cache->clear();
}

// Only marks the request; its handler is still called, with `cancelled` set, once the work reaches
// finish(). An id that is unknown or already answered has no effect.
void ImageManager::cancelImageRequest(ImageRequestID requestID) {
    std::lock_guard lock(m_shared->mutex);
    auto it = m_shared->requests.find(requestID);
    if (it != m_shared->requests.end()) it->second->cancelled = true;
}

} // namespace platform::photos
