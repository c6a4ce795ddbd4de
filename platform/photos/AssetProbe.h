#pragma once
// Reads what the library needs to know about a file without decoding its pixels: the kind
// (PNG, JPEG, GIF, WebP and HEIF by content, videos by their container), the upright pixel
// size, the EXIF orientation (JPEG, WebP) and capture date (JPEG), and the duration of
// videos. Files that are none of these, or cannot be read, give nullopt (the library lists
// those named as photos all the same, as photos that cannot be opened).

#include "platform/graphics/ImageFile.h"
#include "platform/photos/PhotosTypes.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform::photos {

struct AssetFacts {
    MediaType mediaType = MediaType::Unknown;
    int pixelWidth = 0;  // upright
    int pixelHeight = 0; // upright
    int exifOrientation = 1;
    std::optional<double> captureDate; // EXIF DateTimeOriginal, seconds since 1970 (read as UTC)
    double duration = 0;               // seconds, videos only
};

class AssetProbe {
public:
    static std::optional<AssetFacts> probe(const std::filesystem::path& file);
    // The facts of a photo file already opened (videos are probed by name).
    static std::optional<AssetFacts> probe(const graphics::ImageFile& file);
    // Movie containers the library lists (by name: the content is probed afterwards).
    static bool isVideoFileName(const std::filesystem::path& file);
    // Names photos go by. A file so named that is no photo the library reads is still
    // listed, as a photo that cannot be opened; other unreadable files are not listed.
    static bool isPhotoFileName(const std::filesystem::path& file);
    // Why a file handed to the app from outside the library (named on the command line,
    // handed over by a second launch, dropped on the window) cannot be opened as a photo:
    // "there is no such file", "it is a folder", "it cannot be read: ...", "it is not a photo"
    // and the like. nullopt when it can be tried: a readable file that is a photo by its
    // content, or named as one (as the library lists it; decoding it then tells whether it
    // opens, as picking it does).
    static std::optional<std::string> whyNotAPhoto(const std::filesystem::path& file);
    // The same check, keeping the file it opened: the photo to decode, checked on that very
    // file (a name swapped for a pipe after the check is never opened), or nullopt with
    // `whyNot`. A file over graphics::ImageFile::kMaxBytes is refused, saying so.
    static std::optional<graphics::ImageFile> openPhoto(const std::filesystem::path& file,
                                                        std::string* whyNot = nullptr);
    // "2021:07:04 12:30:00" → seconds since 1970 (UTC); nullopt when malformed.
    static std::optional<double> parseExifDate(const std::string& text);
};

} // namespace platform::photos
