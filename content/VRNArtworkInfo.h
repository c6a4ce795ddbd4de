#pragma once
// One chosen sticker on its way from the chooser (or the promotion holder) to the photo
// editor: its picture, whether it takes a colour, and the pack it came from.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class VRNArtworkInfo {
public:
    platform::graphics::ImagePtr imgArtwork;
    bool isColorable = false;
    std::string strPackName;
    // A new record with the same values (the picture shared, not copied).
    std::shared_ptr<VRNArtworkInfo> mutableCopy() const { return std::make_shared<VRNArtworkInfo>(*this); }
};

using VRNArtworkInfoPtr = std::shared_ptr<VRNArtworkInfo>;

} // namespace tintora
