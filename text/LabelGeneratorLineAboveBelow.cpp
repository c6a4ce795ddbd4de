/*
 * Builds the line's description in a fixed chain: the font name decides the fitted size, and both
 * decide the measurement that sets the frame.
 */
#include "text/LabelGeneratorLineAboveBelow.h"

namespace tintora {

LabelDetailInfoPtr LabelGeneratorLineAboveBelow::generateLabelViewForText(const std::string& text,
                                                                          const StyleProperty& style,
                                                                          LabelProperty& rule,
                                                                          StyleAdditionalData&) {
    auto fontName = getFontNameWithStyleProperties(style, rule);
    // Must come before the size calls, which dereference fontName.
    if (!fontName) return noFont();
    const float size = calculateFontSizeForText(text, *fontName, rule);
    const auto measured = styleGeneratorUtils->calculateSizeOfLabelForText(text, *fontName, size);
    auto line = std::make_shared<LabelDetailInfo>();
    // The extra height makes room for the bars: text measured 50 high gets a frame 70 high.
    line->setFrame({0, 0, measured.width, measured.height * 1.4});
    line->strText = text;
    line->strFontName = *fontName;
    line->flFontSize = static_cast<double>(size);
    line->labelType = LabelTypeLineAboveBelow;
    line->setTextColor(platform::graphics::Color::white());
    return line;
}

} // namespace tintora
