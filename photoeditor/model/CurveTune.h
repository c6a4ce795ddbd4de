#pragma once
// One tone curve: its channel and its control points (in the curve's own unit square).

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class CurveTune {
public:
    // The editor places at most this many control points on a curve: a stored curve with
    // more is damaged, and is not read point by point.
    static constexpr std::size_t kMaxPoints = 5;

    std::int64_t type = 0;
    std::vector<platform::graphics::Point> points;

    static std::shared_ptr<CurveTune> initWithType(std::int64_t type,
                                                   std::vector<platform::graphics::Point> curvePoints);
};

} // namespace tintora
