#pragma once
// A line on an arc bending down: the up generator's geometry with the angle negated (ranges
// −40 to −20, −60 to −35, −90 to −60, −160 to −80), so +A and −A give one size.

#include "text/LabelGeneratorCurveUp.h"

namespace tintora {

class LabelGeneratorCurveDown : public LabelGeneratorCurveUp {
public:
    using LabelGeneratorCurveUp::LabelGeneratorCurveUp;

protected:
    float direction() const override { return -1; }
};

} // namespace tintora
