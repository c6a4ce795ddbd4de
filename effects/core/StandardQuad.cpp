/*
 * Supplies the shared corner positions and texture coordinates; entry n of one array belongs to
 * entry n of the other.
 */
#include "effects/core/StandardQuad.h"

namespace tintora {

const std::array<float, 8>& StandardQuad::vertices() {
    static const std::array<float, 8> v = {-1, -1, 1, -1, -1, 1, 1, 1};
    return v;
}

const std::array<float, 8>& StandardQuad::textureCoordinates() {
    static const std::array<float, 8> t = {0, 1, 1, 1, 0, 0, 1, 0};
    return t;
}

} // namespace tintora
