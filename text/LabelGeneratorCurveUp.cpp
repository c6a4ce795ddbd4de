/*
 * Turns a line of text into an arc: an angle from its length, a font size from the rule's width,
 * then radius, frame and vertical shift from both. Subclasses steer it through arcAngleForText()
 * and direction(), whose product is the signed angle. That sign then selects the radius and shift
 * formulas.
 */
#include "text/LabelGeneratorCurveUp.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"

#include <cmath>

namespace tintora {

float LabelGeneratorCurveUp::arcAngleForText(std::size_t n) const {
    if (n <= 4) return styleGeneratorUtils->randomFloatFrom(20, 40);
    if (n <= 9) return styleGeneratorUtils->randomFloatFrom(35, 60);
    if (n <= 19) return styleGeneratorUtils->randomFloatFrom(60, 90);
    return styleGeneratorUtils->randomFloatFrom(80, 160);
}

float LabelGeneratorCurveUp::getWidthOfFontForText(const std::string& text, const std::string& fontName,
                                                   float arcAngle, float fontSize) const {
    const double t = styleGeneratorUtils->calculateSizeOfLabelForText(text, fontName, fontSize).width;
    // With size 20, text width 100 and angle 59 this is 40 + 36000 / (π · 60) ≈ 231. An angle of
    // −1 would divide by zero; the ranges drawn here stay well away from it.
    return static_cast<float>(2.0 * fontSize + t * 360.0 / (M_PI * std::fabs(arcAngle + 1.0)));
}

LabelDetailInfoPtr LabelGeneratorCurveUp::setCurveTextDetailsWithText(const std::string& text,
                                                                      const std::string& fontName,
                                                                      float fontSize, float arcAngle) const {
    const double L = fontSize > 0 ? platform::graphics::Font::named(fontName, fontSize).lineHeight() : 0;
    const float D = getWidthOfFontForText(text, fontName, arcAngle, fontSize);
    // For an up arc the two font sizes in D cancel out, leaving the radius on which the text spans
    // the angle: 231 / 2 − 20 ≈ 95.5. A down arc of −61 has the same D but gives 10 − 115.5 ≈
    // −105.5, so r carries the angle's sign.
    const float r = arcAngle >= 0 ? D / 2 - fontSize : fontSize / 2 - D / 2;
    const double R = std::fabs(r);
    const double theta = (90.0 - std::fabs(arcAngle) / 2.0) * M_PI / 180.0;
    // R − sin θ · R is the rise of the arc, and one line height is added for the glyphs. With L =
    // 24, R = 95.5 and θ = 60.5° the height is about 36.4.
    const double h = L + R - std::sin(theta) * R;
    // The chord between the arc's ends plus a line height on either side, about 142 for the same
    // numbers.
    const double width = 2 * L + 2 * std::cos(theta) * R;
    const double u = std::fabs(h / 2 + std::sin(theta) * R);
    auto line = std::make_shared<LabelDetailInfo>();
    line->setFrame({0, 0, width, h});
    line->strText = text;
    line->strFontName = fontName;
    line->flFontSize = static_cast<double>(fontSize);
    line->setTextColor(platform::graphics::Color::white());
    line->labelType = LabelTypeCurveUp;
    line->flRadius = r;
    line->flArcAngleDegree = arcAngle;
    line->flShiftV = arcAngle > 0 ? -(u - L / 5) : u - L / 1.5;
    return line;
}

LabelDetailInfoPtr LabelGeneratorCurveUp::generateLabelViewForText(const std::string& text,
                                                                   const StyleProperty& style,
                                                                   LabelProperty& rule,
                                                                   StyleAdditionalData&) {
    const float angle = direction() * arcAngleForText(platform::graphics::AttributedString(text).length());
    auto fontName = getFontNameWithStyleProperties(style, rule);
    if (!fontName) return noFont();
    const float size =
        styleGeneratorUtils->calculateFontSizeForText(text, rule.flBoundingWidth.value_or(0), *fontName);
    return setCurveTextDetailsWithText(text, *fontName, size, angle);
}

} // namespace tintora
