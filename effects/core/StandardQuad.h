#pragma once
// The full-target quad every drawer draws: four vertices as a triangle strip. Positions are
// normalised device coordinates (y up); texture coordinates start at the image's top-left
// (v down), so an image drawn with the quad is upright.

#include <array>

namespace tintora {

class StandardQuad {
public:
    static const std::array<float, 8>& vertices();
    static const std::array<float, 8>& textureCoordinates();
};

} // namespace tintora
