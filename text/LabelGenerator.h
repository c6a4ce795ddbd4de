#pragma once
// The base of the label generators: one line of text into one layout line (LabelDetailInfo)
// for a style definition, the line's rule and the style's working values. The base answers
// nothing. A line needs a font name: from the rule's fonts when it has any, else the style's;
// with neither a generator gives no line (nullptr) and a log line.

#include "text/LabelDetailInfo.h"
#include "text/LabelProperty.h"
#include "text/StyleAdditionalData.h"
#include "text/StyleGeneratorUtils.h"
#include "text/StyleProperty.h"

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class LabelGenerator {
public:
    explicit LabelGenerator(StyleGeneratorUtilsPtr utils = std::make_shared<StyleGeneratorUtils>())
        : styleGeneratorUtils(std::move(utils)) {}
    virtual ~LabelGenerator() = default;

    virtual LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                        LabelProperty& rule, StyleAdditionalData& data);

    // A random font of the rule's list when it has one, else of the style's; nullopt when
    // neither names a font.
    std::optional<std::string> getFontNameWithStyleProperties(const StyleProperty& style,
                                                              const LabelProperty& rule) const;
    // The rule's width factor; else a random one between its minimum and maximum when both
    // are set; else 1.
    float getWidthPctForLabelProperty(const LabelProperty& rule) const;
    // The size at which `text` fits the rule's bounding width times the width factor; halved
    // for a text of fewer than 2 characters.
    float calculateFontSizeForText(const std::string& text, const std::string& fontName,
                                   const LabelProperty& rule) const;
    // The size grown by the rule's width and height factors where they are set (single
    // precision).
    static platform::graphics::Size readjustWidthHeightOfRect(platform::graphics::Size size,
                                                              const LabelProperty& rule);

    StyleGeneratorUtilsPtr styleGeneratorUtils;

protected:
    static LabelDetailInfoPtr noFont();
};

using LabelGeneratorPtr = std::shared_ptr<LabelGenerator>;

} // namespace tintora
