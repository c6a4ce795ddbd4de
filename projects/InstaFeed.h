#pragma once
// One item of the photo-sharing feed: its identifier, three renditions of the photo and
// its caption.

#include "projects/FeedCaption.h"
#include "projects/InstaImage.h"
#include "vrnkit/VRObject.h"

#include <memory>
#include <string>

namespace tintora {

class InstaFeed : public vrnkit::VRObject {
public:
    std::string insID;                                    // "id"
    std::shared_ptr<InstaImage> thumbnail, low, standard; // "images" → "thumbnail", "low_resolution", ...
    std::shared_ptr<FeedCaption> caption;                 // only from a dictionary

    void updateValue(const vrnkit::Value& value, const std::string& key) override;
    std::string className() const override { return "InstaFeed"; }
};

} // namespace tintora
