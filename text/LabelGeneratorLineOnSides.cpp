/*
 * Lends the shared rule a narrower bounding width while font and size are chosen, then describes a
 * line of the full width.
 */
#include "text/LabelGeneratorLineOnSides.h"

namespace tintora {

LabelDetailInfoPtr LabelGeneratorLineOnSides::generateLabelViewForText(const std::string& text,
                                                                       const StyleProperty& style,
                                                                       LabelProperty& rule,
                                                                       StyleAdditionalData&) {
    // Kept as an optional so that an absent width is restored as absent, not as 0.
    const std::optional<double> bounding = rule.flBoundingWidth;
    const double b = bounding.value_or(0);
    // With a width of 200 the text is fitted into 140, while the frame below still takes 200.
    rule.flBoundingWidth = 0.7 * b;
    auto fontName = getFontNameWithStyleProperties(style, rule);
    const float size = fontName ? calculateFontSizeForText(text, *fontName, rule) : 0;
    // Restored ahead of the font check, so the noFont return also leaves the rule unchanged.
    rule.flBoundingWidth = bounding;
    if (!fontName) return noFont();
    const auto measured = styleGeneratorUtils->calculateSizeOfLabelForText(text, *fontName, size);
    auto line = std::make_shared<LabelDetailInfo>();
    line->setFrame({0, 0, b, measured.height});
    line->strText = text;
    line->strFontName = *fontName;
    line->flFontSize = static_cast<double>(size);
    line->labelType = LabelTypeLineOnSides;
    line->setTextColor(platform::graphics::Color::white());
    return line;
}

} // namespace tintora
