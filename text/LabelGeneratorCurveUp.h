#pragma once
// A line on an arc bending up. The arc angle A (degrees) is drawn from a range set by the
// line's length n in characters: up to 4: 20–40, 5–9: 35–60, 10–19: 60–90, 20 and more:
// 80–160 (the down arc draws 80–120 there). The font size fits the rule's full bounding width
// (no factor, no halving).
//
// Geometry (single precision where marked), with S the size, L the font's line height and t
// the line's measured width:
//   D = 2S + t·360 / (π·|A + 1|)                                     (single)
//   r = D/2 − S for A ≥ 0, S/2 − D/2 for A < 0; R = |r|               (single)
//   θ = 90° − |A|/2;  height h = L + R − sin θ·R;  width = 2L + 2 cos θ·R
//   u = |h/2 + sin θ·R|;  flShiftV = −(u − L/5) for A > 0, u − L/1.5 otherwise
// The down generator runs the same formulas with a negative A, so its arc is not an exact
// mirror of the up arc of the same |A|.

#include "text/LabelGenerator.h"

namespace tintora {

class LabelGeneratorCurveUp : public LabelGenerator {
public:
    using LabelGenerator::LabelGenerator;
    LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                LabelProperty& rule, StyleAdditionalData& data) override;

    // A positive arc angle for a line of `characters` characters (the range above).
    virtual float arcAngleForText(std::size_t characters) const;
    LabelDetailInfoPtr setCurveTextDetailsWithText(const std::string& text, const std::string& fontName,
                                                   float fontSize, float arcAngle) const;
    float getWidthOfFontForText(const std::string& text, const std::string& fontName, float arcAngle,
                                float fontSize) const;

protected:
    // The sign of the angles this generator writes.
    virtual float direction() const { return 1; }
};

} // namespace tintora
