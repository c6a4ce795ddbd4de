#pragma once
// The picked photos' images, decoded once each: the strip's thumbnail, the host's image feed
// and the import at Done all take a picked photo's picture from here instead of decoding the
// file again. A photo on the device is decoded once, in the background, at the picker's image
// size (aspect-fit, upright, exactly as the import asks for it); a smaller picture is scaled
// from that copy in memory, off the main thread, and a request at the copy's own size gets the
// copy itself. Answers come on the main queue, never before the asking call has returned.
//
// Copies are kept for the photos picked now and, while there is room, for photos unpicked
// since (picked again, they are not decoded again): never more copies than `capacity()`
// answers, the picker's selection limit. Cloud-only photos (their download belongs to the
// import, with its progress), videos and pictures larger than the copy are not served here;
// `serves` tells. A photo that cannot be decoded answers nullptr to everyone waiting for it and
// leaves no copy behind.
//
// Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/photos/Asset.h"
#include "platform/photos/PhotosTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mediapicker {

class PickedPhotoImages : public std::enable_shared_from_this<PickedPhotoImages> {
public:
    using Handler = std::function<void(platform::graphics::ImagePtr image)>;
    struct Hooks {
        // The size the copies are decoded at (the picker's image size).
        std::function<platform::graphics::Size()> imageSize;
        // How many copies may be kept.
        std::function<std::size_t()> capacity;
        // Whether the photo with this identifier is picked now (its copy is never dropped).
        std::function<bool(const std::string&)> isPicked;
    };

    explicit PickedPhotoImages(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Whether a request for this photo at this size and content mode is answered here.
    bool serves(const platform::photos::AssetPtr& asset, platform::graphics::Size targetSize,
                platform::photos::ContentMode contentMode) const;
    // Whether the photo's copy is decoded or on its way.
    bool holds(const platform::photos::AssetPtr& asset) const;
    // The photo at the target size (upright, fitted as an image request fits it); starts its
    // decode unless it is decoded or on its way. Only for requests `serves` accepts.
    void request(const platform::photos::AssetPtr& asset, platform::graphics::Size targetSize,
                 platform::photos::ContentMode contentMode, Handler handler);
    // Drops the photo's copy (it left the library).
    void forget(const std::string& identifier);
    // Drops copies of photos no longer picked until no more than `capacity()` are kept.
    void trim();

    std::size_t keptCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::string version; // the file's date and size: a replaced file is decoded afresh
        platform::graphics::ImagePtr image;
        std::vector<std::function<void(platform::graphics::ImagePtr)>> waiting;
        std::uint64_t decode = 0; // which decode the entry waits for
        std::uint64_t lastUse = 0;
    };

    static std::string versionOf(const platform::photos::Asset& asset);
    platform::graphics::Size copySize(const platform::photos::Asset& asset) const;
    void decoded(const std::string& identifier, std::uint64_t decode, platform::graphics::ImagePtr image);
    static void answer(const platform::graphics::ImagePtr& copy, platform::graphics::Size targetSize,
                       platform::photos::ContentMode contentMode, const Handler& handler);

    Hooks m_hooks;
    std::map<std::string, Entry> m_entries;
    std::uint64_t m_clock = 0;
    std::uint64_t m_nextDecode = 1;
};

} // namespace mediapicker
