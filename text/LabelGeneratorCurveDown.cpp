/*
 * Supplies only the size of the angle; the inherited generateLabelViewForText() multiplies it by
 * direction(), so these ranges must stay positive.
 */
#include "text/LabelGeneratorCurveDown.h"

namespace tintora {

float LabelGeneratorCurveDown::arcAngleForText(std::size_t n) const {
    if (n <= 4) return styleGeneratorUtils->randomFloatFrom(20, 40);
    if (n <= 9) return styleGeneratorUtils->randomFloatFrom(35, 60);
    if (n <= 19) return styleGeneratorUtils->randomFloatFrom(60, 90);
    return styleGeneratorUtils->randomFloatFrom(80, 120);
}

} // namespace tintora
