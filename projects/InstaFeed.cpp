/*
 * Turns one feed item's dictionary into typed records, building the nested photo and caption
 * objects itself and passing keys it does not know to the base class.
 */
#include "projects/InstaFeed.h"

namespace tintora {

namespace {
std::shared_ptr<InstaImage> instaImageFrom(const vrnkit::Dictionary& images, const char* key) {
    auto it = images.find(key);
    // A missing rendition, or one that is not a dictionary, gives nullptr, so a reader must check
    // each of the three before using it.
    if (it == images.end() || !it->second.asDictionary()) return nullptr;
    return vrnkit::VRObject::initWithInfo<InstaImage>(*it->second.asDictionary());
}
} // namespace

void InstaFeed::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key == "id") {
        insID = value.toString();
    } else if (key == "images") {
        if (const auto* images = value.asDictionary()) {
            thumbnail = instaImageFrom(*images, "thumbnail");
            low = instaImageFrom(*images, "low_resolution");
            standard = instaImageFrom(*images, "standard_resolution");
        }
    } else if (key == "caption") {
        // A caption may be null (no text): then the item has none.
        if (const auto* info = value.asDictionary()) caption = initWithInfo<FeedCaption>(*info);
    } else {
        VRObject::updateValue(value, key);
    }
}

} // namespace tintora
