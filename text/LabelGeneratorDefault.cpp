/*
 * Builds a plain line step by step: the font decides the fitted size, and both decide the measured
 * width and the height. The rule's factors are applied last, and the ungrown values are kept to
 * see whether they changed anything. The label kind stays at its default, LabelTypePlain.
 */
#include "text/LabelGeneratorDefault.h"

#include "platform/graphics/Font.h"

namespace tintora {

LabelDetailInfoPtr LabelGeneratorDefault::generateLabelViewForText(const std::string& text,
                                                                   const StyleProperty& style,
                                                                   LabelProperty& rule,
                                                                   StyleAdditionalData&) {
    auto fontName = getFontNameWithStyleProperties(style, rule);
    if (!fontName) return noFont();
    const float size = calculateFontSizeForText(text, *fontName, rule);
    const double width = styleGeneratorUtils->calculateSizeOfLabelForText(text, *fontName, size).width;
    // A size of 0 gives height 0 without asking for a font of that size.
    const double height = size > 0 ? platform::graphics::Font::named(*fontName, size).lineHeight() : 0;
    const auto grown = readjustWidthHeightOfRect({width, height}, rule);
    auto line = std::make_shared<LabelDetailInfo>();
    line->setFrame({0, 0, grown.width, grown.height});
    line->strText = text;
    line->strFontName = *fontName;
    line->flFontSize = static_cast<double>(size);
    // Exact comparison works because a dimension without a factor comes back untouched.
    line->shouldAdjustFontSizeToFitWidth = grown.width == width && grown.height == height;
    if (rule.iTextAlignment) line->iTextAlignment = *rule.iTextAlignment;
    line->setTextColor(platform::graphics::Color::white());
    return line;
}

} // namespace tintora
