#pragma once
// Image, image-data and video requests for library assets. Decoding and scaling run on
// background queues; results are upright (orientation Up, scale 1) and fit the target
// size (pixels) by the content mode, never enlarged. Asynchronous image and data results
// arrive on the main queue; video results on a background queue, as the platform does.
// A request answers with exactly one final result (image, error or cancelled), preceded,
// in opportunistic mode, by one degraded image. Requests of video assets answer with a
// still frame of the video.

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFile.h"
#include "platform/media/Asset.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ImageRequestInfo.h"
#include "platform/photos/ImageRequestOptions.h"
#include "platform/photos/VideoRequestOptions.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::photos {

class ImageCache;

class ImageManager {
public:
    using ResultHandler = std::function<void(graphics::ImagePtr image, const ImageRequestInfo& info)>;
    // Bytes of the file as stored, its type ("public.jpeg", "public.png") and EXIF orientation.
    using DataHandler = std::function<void(std::optional<foundation::Data> data, const std::string& dataUTI,
                                           graphics::Orientation orientation, const ImageRequestInfo& info)>;
    using VideoHandler =
        std::function<void(std::shared_ptr<media::Asset> video, const ImageRequestInfo& info)>;

    static ImageManager& defaultManager();

    ImageManager();
    virtual ~ImageManager() = default;
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    ImageRequestID requestImageForAsset(const AssetPtr& asset, graphics::Size targetSize,
                                        ContentMode contentMode, const ImageRequestOptions& options,
                                        ResultHandler resultHandler);
    ImageRequestID requestImageDataAndOrientationForAsset(const AssetPtr& asset,
                                                          const ImageRequestOptions& options,
                                                          DataHandler resultHandler);
    ImageRequestID requestAVAssetForVideo(const AssetPtr& asset, const VideoRequestOptions& options,
                                          VideoHandler resultHandler);
    // The request ends with one result flagged cancelled (unless its final result was
    // already delivered); unknown or finished requests are ignored.
    void cancelImageRequest(ImageRequestID requestID);

    // The upright pixel size a request answers for an upright source of width × height.
    static graphics::Size resultSize(int width, int height, graphics::Size targetSize,
                                     ContentMode contentMode);
    // Decodes a photo (or a video's first picture), turns it upright and fits it.
    static graphics::ImagePtr prepareImage(const Asset& asset, const std::filesystem::path& file,
                                           graphics::Size targetSize, ContentMode contentMode,
                                           std::string* error);
    // The same of a photo file already opened (and checked): that very file is decoded.
    static graphics::ImagePtr prepareImage(const Asset& asset, const graphics::ImageFile& file,
                                           graphics::Size targetSize, ContentMode contentMode,
                                           std::string* error);

    // The quick stand-in an opportunistic request delivers first: decoded at the most
    // reduced scale that covers it, upright, a quarter of the full result's size (at most
    // 128 px on its longer side). nullptr for videos and unreadable files.
    static graphics::ImagePtr prepareDegradedImage(const Asset& asset, const std::filesystem::path& file,
                                                   graphics::Size targetSize, ContentMode contentMode);
    static graphics::Size degradedSize(graphics::Size fullSize);

    struct Request;
    struct Shared;

protected:
    static std::string cacheKey(const Asset& asset, graphics::Size targetSize, ContentMode contentMode);
    // Caching managers: a memory cache that requests consult first.
    void enableCache(std::size_t maxBytes);
    std::shared_ptr<ImageCache> cache() const;
    // Prepares the image in the background and keeps it unless `forgetPrepared` comes first.
    void prepare(const AssetPtr& asset, graphics::Size targetSize, ContentMode contentMode,
                 bool networkAccessAllowed);
    void forgetPrepared(const AssetPtr& asset, graphics::Size targetSize, ContentMode contentMode);
    void forgetAllPrepared();

    std::shared_ptr<Shared> m_shared;
};

} // namespace platform::photos
