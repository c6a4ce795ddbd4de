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

void RoutingInfo::setMediaImage(const ImagePtr& image) {
    setValue(vrnkit::Value::fromObject<const Image>(image), kMedia);
}

std::optional<std::string> RoutingInfo::typeOf(const vrnkit::VRObjectPtr& info) {
    if (!info) return std::nullopt;
    auto v = info->valueForKey(kType);
    if (auto s = v.asString(); s && !s->empty()) return *s;
    return std::nullopt;
}

ImagePtr RoutingInfo::mediaImageOf(const vrnkit::VRObjectPtr& info) {
    if (!info) return nullptr;
    auto v = info->valueForKey(kMedia);
    if (auto img = v.object<const Image>()) return img;
    // Accept a mutable-typed pointer too, so a caller's spelling of the type does not matter.
    if (auto img = v.object<Image>()) return img;
    return nullptr;
}

std::optional<long> RoutingInfo::replaceNumberOf(const vrnkit::VRObjectPtr& info) {
    if (!info || !info->hasValueForKey(kReplaceNumber)) return std::nullopt;
    auto v = info->valueForKey(kReplaceNumber);
    if (v.isNumber()) return static_cast<long>(v.toInt());
    if (auto s = v.asString()) {
        try {
            size_t used = 0;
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
    if (!info || !info->hasValueForKey(kReplaceNumber)) return fallback;
    auto v = info->valueForKey(kReplaceNumber);
    if (v.isInteger() || v.isReal()) return static_cast<long>(v.toInt());
    return fallback;
}

} // namespace tintora
