#pragma once
// One sticker offered by the chooser: its picture, its name in its pack and whether it
// takes a colour.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class VRNArtworkInfo {
public:
    platform::graphics::ImagePtr imgArtwork;
    bool isColorable = false;
    std::string strName;
    std::string strCategory;
    std::shared_ptr<VRNArtworkInfo> mutableCopy() const { return std::make_shared<VRNArtworkInfo>(*this); }
};

using VRNArtworkInfoPtr = std::shared_ptr<VRNArtworkInfo>;

} // namespace tintora
