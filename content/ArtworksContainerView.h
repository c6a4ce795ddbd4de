#pragma once
// The geometry of a sticker's on-canvas container that a saved project keeps: centre,
// bounds size, transform and the size of the content view inside. The frame is the
// bounding box of the bounds turned by the transform about the centre.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace tintora {

class ArtworksContainerView {
public:
    platform::graphics::Point center;
    platform::graphics::Size boundsSize;
    platform::graphics::AffineTransform transform;
    platform::graphics::Size contentViewSize;

    platform::graphics::Rect frame() const;
};

using ArtworksContainerViewPtr = std::shared_ptr<ArtworksContainerView>;

} // namespace tintora
