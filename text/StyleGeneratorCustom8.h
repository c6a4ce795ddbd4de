#pragma once
// Member 8: the halves count, a random font per line fitted to width 100, each line with a
// leading space, left-aligned and stacked; entries widened 1.5 times after placement (the
// frame keeps the unwidened width).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom8 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
