/*
 * Fills a caption record key by key: nested records are unpacked here, and the remaining keys go
 * to the base class, for which the property table binds the plain fields.
 */
#include "projects/FeedCaption.h"

namespace tintora {

const FeedCaption::PropertyTable& FeedCaption::propertyTable() const {
    static const PropertyTable t = {bind("text", &FeedCaption::text), bind("tags", &FeedCaption::tags)};
    return t;
}

void FeedCaption::updateValue(const vrnkit::Value& value, const std::string& key) {
    if (key == "id") {
        capID = value.toString();
    } else if (key == "likes") {
        // A dictionary without "count" resets the likes to null; any other kind of value leaves
        // them as they were.
        if (const auto* likesInfo = value.asDictionary()) {
            auto count = likesInfo->find("count");
            likes = count != likesInfo->end() ? count->second : vrnkit::Value();
        }
    } else if (key == "from") {
        if (const auto* from = value.asDictionary()) {
            auto name = from->find("full_name");
            if (name != from->end()) userFullName = name->second.toString();
        }
    } else {
        VRObject::updateValue(value, key);
    }
}

} // namespace tintora
