#pragma once
// Member 2: an odd number of lines, fonts by the cycle rule, size 30 with the first character
// 1.25 times as large and 5 units of kerning over the line; lines right-aligned in the widest
// width W and stacked; the frame is W + 25 wide, with the background image in its own strip
// (W + 10, 0, 15, height) at the end.

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom2 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
