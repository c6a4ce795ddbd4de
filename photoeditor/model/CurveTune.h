#pragma once
// One tone curve: its channel and its control points (in the curve's own unit square).

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class CurveTune {
public:
    std::int64_t type = 0;
    std::vector<platform::graphics::Point> points;

    static std::shared_ptr<CurveTune> initWithType(std::int64_t type,
                                                   std::vector<platform::graphics::Point> curvePoints);
};

} // namespace tintora
