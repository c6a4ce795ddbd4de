#pragma once
// The collage's border settings: border width, padding between cells and corner radius in
// the border panel's slider units (the canvases turn them into points), and the background
// colour with its palette index. A new collage starts with border 28.5, padding 28.5,
// corner radius 0, white (palette index 0).

#include "platform/graphics/Color.h"

#include <cstdint>
#include <memory>

namespace tintora {

class COLViewBorderValue {
public:
    double border = 28.5;
    double padding = 28.5;
    double cornerRadius = 0;
    std::int64_t colorIndex = 0;
    platform::graphics::Color color = platform::graphics::Color::white();
};
using COLViewBorderValuePtr = std::shared_ptr<COLViewBorderValue>;

} // namespace tintora
