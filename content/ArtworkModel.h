#pragma once
// One sticker placed on a photo-edit canvas: its image and names, colour choice,
// opacity, geometry and (while on screen) its container.

#include "content/ArtworksContainerView.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class ArtworkModel {
public:
    std::string guid;
    std::string strImageName;
    std::string strExportImageName;
    std::string strColorPatternImageName;
    std::int64_t colorSelectedIndex = 1;
    // The container's identifier while the sticker is on the canvas.
    std::int64_t uniqueIdentifier = 0;
    platform::graphics::Color colorSelected;
    double flOpacity = 1;
    bool isColorable = false;
    platform::graphics::ImagePtr imgArtwork;
    platform::graphics::Rect frame;
    platform::graphics::AffineTransform transform;
    platform::graphics::Size sizeContentView;
    ArtworksContainerViewPtr artworksContainerView;
};

using ArtworkModelPtr = std::shared_ptr<ArtworkModel>;

} // namespace tintora
