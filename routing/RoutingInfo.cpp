/*
 * Writes and reads the routing record through its string keys. The setters wrap typed values for
 * the keyed store, and the static readers take any record, treating a null one as having no keys.
 * "media" can hold an image, a video or a library item, so its readers go by the type of the
 * stored value, with a per-record function that turns a library item into its photo.
 */
#include "routing/RoutingInfo.h"

namespace tintora {

using platform::graphics::Image;
using platform::graphics::ImagePtr;

RoutingInfoPtr RoutingInfo::initWithInfo(const vrnkit::Dictionary& info) {
    auto r = create();
    r->updateWithInfo(info);
    return r;
}

RoutingInfoPtr RoutingInfo::withMedia(const ImagePtr& image) {
    auto r = create();
    r->setMediaImage(image);
    return r;
}

RoutingInfoPtr RoutingInfo::withType(NewProjectType type) {
    auto r = create();
    r->setType(type);
    return r;
}

void RoutingInfo::setType(NewProjectType type) {
    setValue(platform::foundation::Value(newProjectTypeName(type)), RoutingKey::kType);
}

void RoutingInfo::setMediaImage(const ImagePtr& image) {
    // Drops the reader that an earlier `setMediaItem` may have left, so the record does not hold
    // on to the former item once "media" has changed.
    m_mediaItemImage = nullptr;
    setValue(vrnkit::Value::fromObject<const Image>(image), RoutingKey::kMedia);
}

void RoutingInfo::setMediaVideo(const VideoAssetPtr& video) {
    m_mediaItemImage = nullptr;
    setValue(vrnkit::Value::fromObject(video), RoutingKey::kMedia);
}

void RoutingInfo::setReplaceNumber(long count) {
    setValue(platform::foundation::Value(count), RoutingKey::kReplaceNumber);
}

void RoutingInfo::setIndex(std::int64_t index) {
    setValue(platform::foundation::Value(static_cast<long long>(index)), RoutingKey::kIndex);
}

std::optional<std::string> RoutingInfo::typeOf(const vrnkit::VRObjectPtr& info) {
    if (!info) return std::nullopt;
    auto v = info->valueForKey(RoutingKey::kType);
    // An empty string counts as no type, so callers need only test the optional.
    if (auto s = v.asString(); s && !s->empty()) return *s;
    return std::nullopt;
}

bool RoutingInfo::hasMedia(const vrnkit::VRObjectPtr& info) {
    return info && info->hasValueForKey(RoutingKey::kMedia);
}

ImagePtr RoutingInfo::mediaImageOf(const vrnkit::VRObjectPtr& info) {
    if (!info) return nullptr;
    auto v = info->valueForKey(RoutingKey::kMedia);
    if (auto img = v.object<const Image>()) return img;
    // Accept a mutable-typed pointer too, so a caller's spelling of the type does not matter.
    if (auto img = v.object<Image>()) return img;
    // Last resort, after both image spellings: only a `RoutingInfo` can carry the item reader. It
    // gets the stored value `v` so that it can check that "media" still holds its item, and it
    // returns null if not.
    if (auto routing = std::dynamic_pointer_cast<const RoutingInfo>(info);
        routing && routing->m_mediaItemImage)
        return routing->m_mediaItemImage(v);
    return nullptr;
}

RoutingInfo::VideoAssetPtr RoutingInfo::mediaVideoOf(const vrnkit::VRObjectPtr& info) {
    if (!info) return nullptr;
    return info->valueForKey(RoutingKey::kMedia).object<platform::media::Asset>();
}

std::optional<long> RoutingInfo::replaceNumberOf(const vrnkit::VRObjectPtr& info) {
    if (!info || !info->hasValueForKey(RoutingKey::kReplaceNumber)) return std::nullopt;
    auto v = info->valueForKey(RoutingKey::kReplaceNumber);
    if (v.isNumber()) return static_cast<long>(v.toInt());
    if (auto s = v.asString()) {
        try {
            size_t used = 0;
            // `used` makes the whole string count: "12" gives 12, while "12px" stops after 2 of 4
            // characters and is refused. `std::stol` throws on text without a leading number and
            // on one too large for `long`; both end as no value.
            long n = std::stol(*s, &used);
            if (used == s->size()) return n;
        } catch (...) {
        }
    }
    return std::nullopt;
}

long RoutingInfo::replaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback) {
    return replaceNumberOf(info).value_or(fallback);
}

long RoutingInfo::numericReplaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback) {
    if (!info || !info->hasValueForKey(RoutingKey::kReplaceNumber)) return fallback;
    auto v = info->valueForKey(RoutingKey::kReplaceNumber);
    // Stricter than `replaceNumberOr`: with the string "2" stored and a fallback of 1, this gives
    // 1 and the other gives 2.
    if (v.isInteger() || v.isReal()) return static_cast<long>(v.toInt());
    return fallback;
}

std::optional<std::int64_t> RoutingInfo::indexOf(const vrnkit::VRObjectPtr& info) {
    if (!info || !info->hasValueForKey(RoutingKey::kIndex)) return std::nullopt;
    // Only presence is checked, not the kind of value; whatever is stored goes through `toInt`.
    return static_cast<std::int64_t>(info->valueForKey(RoutingKey::kIndex).toInt());
}

} // namespace tintora
