#pragma once
// Makes the view of one layout line: the label class its kind asks for, its frame and
// fonts scaled from layout units by the factors of the layout being built.

#include "text/LabelDetailInfo.h"
#include "text/StyleGeneratorUtils.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace tintora {

class ViewLabelGenerator {
public:
    ViewLabelGenerator();
    std::shared_ptr<StyleGeneratorUtils> styleGeneratorUtils;
    double flScaleWidth = 1;
    double flScaleHeight = 1;

    platform::ui::ViewPtr generateLabelFromLabelDetailInfo(LabelDetailInfo& line,
                                                           const platform::graphics::Color& textColor,
                                                           const platform::graphics::Color& textColorInverse,
                                                           bool isInvert) const;
    // The line's text with its font(s), kerning and alignment at view scale; nullopt for a
    // line without text.
    std::optional<platform::graphics::AttributedString>
    getAttributedStringFromLabelDetail(LabelDetailInfo& line, const platform::graphics::Color& color) const;
    // x and width by the width factor, y and height by the height factor, each rounded up.
    platform::graphics::Rect getScaledRectFor(const platform::graphics::Rect& rect) const;
};

} // namespace tintora
