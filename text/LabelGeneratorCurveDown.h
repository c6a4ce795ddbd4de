#pragma once
// A line on an arc bending down: the up generator's formulas with the angle negated (ranges
// −40 to −20, −60 to −35, −90 to −60, −120 to −80).

#include "text/LabelGeneratorCurveUp.h"

namespace tintora {

class LabelGeneratorCurveDown : public LabelGeneratorCurveUp {
public:
    using LabelGeneratorCurveUp::LabelGeneratorCurveUp;

    // Drawn in the positive range and negated by the caller.
    float arcAngleForText(std::size_t characters) const override;

protected:
    float direction() const override { return -1; }
};

} // namespace tintora
