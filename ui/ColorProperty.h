#pragma once
// One swatch of a colour list: its thumbnail, the colour image hosts apply, and an inverse
// colour for the inverted look.

#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tintora {

class ColorProperty {
public:
    std::string strColorImageName;
    std::string strColorThumbImageName;
    std::optional<float> flRValueInverse, flGValueInverse, flBValueInverse, flAValueInverse;
    std::optional<platform::graphics::Color> colorOriginal;
    platform::graphics::Color colorInverse = platform::graphics::Color::white();
    std::int64_t colorIndex = 0;
};

} // namespace tintora
