#pragma once
// Member 1: an odd number of lines in a square box over the style's background image. Fonts by the
// cycle rule, size 30 (the middle line 33, boxed and drawn in its box); each entry is its
// measured width by its font's line height. The square's side is the larger of 1.05 × the
// lines' heights at 30 and 1.1 × the widest entry; the lines are centred vertically as one
// block (the middle line, or the boundary of the two middle lines, on the square's middle).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom1 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
