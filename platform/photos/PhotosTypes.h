#pragma once
// Value types shared by the photo library: the numbers of statuses, media kinds and
// collection kinds are the ones apps store and compare (image = 1, video = 2, smart album
// = 2, ...), so they keep those values.

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <limits>
#include <string>

namespace platform::photos {

enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
    Limited = 4, // only reported when asked for a specific access level
};
const char* authorizationStatusName(AuthorizationStatus status);

enum class AccessLevel : int { AddOnly = 1, ReadWrite = 2 };

enum class MediaType : int { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

enum class AssetCollectionType : int { Album = 1, SmartAlbum = 2 };

enum class AssetCollectionSubtype : std::int64_t {
    AlbumRegular = 2,
    SmartAlbumGeneric = 200,
    SmartAlbumVideos = 202,
    SmartAlbumFavorites = 203,
    SmartAlbumRecentlyAdded = 206,
    SmartAlbumUserLibrary = 209,
    Any = std::numeric_limits<std::int64_t>::max(),
};

enum class ContentMode : int { AspectFit = 0, AspectFill = 1 };

enum class ImageRequestDeliveryMode : int { Opportunistic = 0, HighQualityFormat = 1, FastFormat = 2 };
enum class ImageRequestResizeMode : int { None = 0, Fast = 1, Exact = 2 };
enum class VideoRequestDeliveryMode : int {
    Automatic = 0,
    HighQualityFormat = 1,
    MediumQualityFormat = 2,
    FastFormat = 3
};
enum class VideoRequestVersion : int { Current = 0, Original = 1 };

using ImageRequestID = std::int32_t;
constexpr ImageRequestID kInvalidImageRequestID = 0;

// Asks an image request for the asset's full pixel size.
inline const graphics::Size kImageManagerMaximumSize{-1, -1};

struct Location {
    double latitude = 0;
    double longitude = 0;
};

// Error domains. Downloads of cloud-only items fail in the cloud domain, so callers can
// tell "not downloaded" from "unreadable".
inline constexpr const char* kCloudErrorDomain = "CloudPhotoLibraryErrorDomain";
inline constexpr const char* kPhotosErrorDomain = "PhotosErrorDomain";

enum class PhotosErrorCode : int {
    None = 0,
    AccessDenied = 1,
    NotFound = 2,
    Unreadable = 3,
    InvalidInput = 4,
    WriteFailed = 5,
    NetworkAccessRequired = 6, // cloud-only item, network access not allowed
    DownloadFailed = 7,
    Cancelled = 8,
    NotInChangeBlock = 9,
};

struct PhotosError {
    std::string domain;
    PhotosErrorCode code = PhotosErrorCode::None;
    std::string message;

    static PhotosError photos(PhotosErrorCode code, std::string message) {
        return {kPhotosErrorDomain, code, std::move(message)};
    }
    static PhotosError cloud(PhotosErrorCode code, std::string message) {
        return {kCloudErrorDomain, code, std::move(message)};
    }

    // The app's error value: the same domain, the code's number and the message.
    foundation::Error error() const { return {domain, static_cast<int>(code), message}; }
};

} // namespace platform::photos
