#pragma once
// The caption of a photo-sharing feed item: its text and tags, the like count and the
// author's full name (taken from the nested "likes" and "from" records).

#include "vrnkit/VRObject.h"

#include <string>

namespace tintora {

class FeedCaption : public vrnkit::VRObject {
public:
    std::string capID; // "id"
    std::string text;
    vrnkit::Array tags;
    vrnkit::Value likes;      // "likes" → "count"; null when absent
    std::string userFullName; // "from" → "full_name"

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "FeedCaption"; }
};

} // namespace tintora
