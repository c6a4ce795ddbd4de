/*
 * Builds a CurveTune from a channel and its points, moving the list in without checking it against
 * kMaxPoints.
 */
#include "photoeditor/model/CurveTune.h"

namespace tintora {

std::shared_ptr<CurveTune> CurveTune::initWithType(std::int64_t type,
                                                   std::vector<platform::graphics::Point> curvePoints) {
    auto curve = std::make_shared<CurveTune>();
    curve->type = type;
    curve->points = std::move(curvePoints);
    return curve;
}

} // namespace tintora
