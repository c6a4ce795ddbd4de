#pragma once
// The keyed record passed between routers and from screens to routers. It stays a plain
// keyed container (`valueForKey` / `setValue`, keys in RoutingKeys.h) because parts of the
// app read it by key; everyone else writes and reads it through the typed accessors below.

#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "routing/NewProjectType.h"
#include "routing/RoutingKeys.h"
#include "vrnkit/VRObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tintora {

class RoutingInfo;
using RoutingInfoPtr = std::shared_ptr<RoutingInfo>;

class RoutingInfo : public vrnkit::VRObject {
public:
    using VideoAssetPtr = std::shared_ptr<platform::media::Asset>;

    static RoutingInfoPtr create() { return std::make_shared<RoutingInfo>(); }
    static RoutingInfoPtr initWithInfo(const vrnkit::Dictionary& info);
    // {"media": image}
    static RoutingInfoPtr withMedia(const platform::graphics::ImagePtr& image);
    // {"TYPE": the tool's name}
    static RoutingInfoPtr withType(NewProjectType type);

    std::string className() const override { return "RoutingInfo"; }

    void setType(NewProjectType type);
    void setMediaImage(const platform::graphics::ImagePtr& image);
    void setMediaVideo(const VideoAssetPtr& video);
    // A picked item of the media-picker library, kept under "media" as the item itself;
    // mediaImageOf reads it as the item's photo (`getMediaImage()`).
    template <class Item> void setMediaItem(const std::shared_ptr<Item>& item) {
        setValue(vrnkit::Value::fromObject(item), RoutingKey::kMedia);
        m_mediaItemImage = [item](const vrnkit::Value& stored) -> platform::graphics::ImagePtr {
            // A later keyed write over "media" is not this item any more.
            if (!item || stored.object<Item>() != item) return nullptr;
            return item->getMediaImage();
        };
    }
    void setReplaceNumber(long count);
    void setIndex(std::int64_t index);

    // Readers that accept any record (a null one has no keys).
    // "TYPE" when it is a non-empty string.
    static std::optional<std::string> typeOf(const vrnkit::VRObjectPtr& info);
    // True when the record has "media" at all, whatever it holds.
    static bool hasMedia(const vrnkit::VRObjectPtr& info);
    // "media" when it holds an image, or the photo of a library item set with setMediaItem;
    // null otherwise (absent, a video, a string...).
    static platform::graphics::ImagePtr mediaImageOf(const vrnkit::VRObjectPtr& info);
    // "media" when it holds a video; null otherwise.
    static VideoAssetPtr mediaVideoOf(const vrnkit::VRObjectPtr& info);
    // "replaceNumber" when present and numeric.
    static std::optional<long> replaceNumberOf(const vrnkit::VRObjectPtr& info);
    // "replaceNumber", or `fallback` when absent (a numeric string counts).
    static long replaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback);
    // "replaceNumber" when it holds a number, else `fallback` (the effect editors' reading).
    static long numericReplaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback);
    // "index" when present (its integer reading, as the collage router takes it).
    static std::optional<std::int64_t> indexOf(const vrnkit::VRObjectPtr& info);

private:
    std::function<platform::graphics::ImagePtr(const vrnkit::Value&)> m_mediaItemImage;
};

} // namespace tintora
