#pragma once
// Working values a style generator computes once per item and hands to its label generators.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>

namespace tintora {

struct StyleAdditionalData {
    double flRectRatio = 0;
    double flWidth = 0;
    double flHeight = 0;
    std::string strFontName;
    double flFontSize = 0;
    platform::graphics::Size szFixedBound;
    double flLabelGap = 0;
    std::int64_t labelsAlignment = 0;
    std::int64_t labelsRotation = 0;
    std::int64_t styleAlignment = 0;
};

} // namespace tintora
