/*
 * Supplies the steps that concrete generators build on: choosing a font, fitting a size to the
 * rule's width and growing the measured box. The size needs the font and the box needs the size,
 * which fixes the order of calls. Font and width factor may be random picks, so keep a result
 * instead of asking for it twice.
 */
#include "text/LabelGenerator.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"

namespace tintora {

LabelDetailInfoPtr LabelGenerator::generateLabelViewForText(const std::string&, const StyleProperty&,
                                                            LabelProperty&, StyleAdditionalData&) {
    return nullptr;
}

std::optional<std::string> LabelGenerator::getFontNameWithStyleProperties(const StyleProperty& style,
                                                                          const LabelProperty& rule) const {
    if (!rule.arrFontName.empty())
        return styleGeneratorUtils->getRandomElementFromListOfElements(rule.arrFontName);
    return styleGeneratorUtils->getRandomElementFromListOfElements(style.fontNames());
}

// A fixed factor wins over a range. A range with only one end set is ignored and gives 1.
float LabelGenerator::getWidthPctForLabelProperty(const LabelProperty& rule) const {
    if (rule.flBoundingWidthPct) return static_cast<float>(*rule.flBoundingWidthPct);
    if (rule.flBoundingWidthMinPct && rule.flBoundingWidthMaxPct)
        return styleGeneratorUtils->randomFloatFrom(static_cast<float>(*rule.flBoundingWidthMinPct),
                                                    static_cast<float>(*rule.flBoundingWidthMaxPct));
    return 1;
}

float LabelGenerator::calculateFontSizeForText(const std::string& text, const std::string& fontName,
                                               const LabelProperty& rule) const {
    // A bounding width of 300 with a factor of 0.8 fits the text to 240. Without a bounding width
    // the product is 0.
    const double width = rule.flBoundingWidth.value_or(0) * getWidthPctForLabelProperty(rule);
    float size = styleGeneratorUtils->calculateFontSizeForText(text, width, fontName);
    // Counts characters, where text.size() would count bytes and could take one accented letter
    // for two. Empty text is halved too.
    if (platform::graphics::AttributedString(text).length() < 2) size /= 2;
    return size;
}

platform::graphics::Size LabelGenerator::readjustWidthHeightOfRect(platform::graphics::Size size,
                                                                   const LabelProperty& rule) {
    // The factor multiplies and is not added: 1.5 turns 100 into 150. A dimension without a factor
    // passes through unrounded.
    if (rule.flWidthIncreasePct)
        size.width = static_cast<float>(size.width * static_cast<float>(*rule.flWidthIncreasePct));
    if (rule.flHeightIncreasePct)
        size.height = static_cast<float>(size.height * static_cast<float>(*rule.flHeightIncreasePct));
    return size;
}

LabelDetailInfoPtr LabelGenerator::noFont() {
    platform::foundation::log::warning("Text line left out: neither its rule nor its style names a font");
    return nullptr;
}

} // namespace tintora
