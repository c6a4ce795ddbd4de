#pragma once
// Member 3: the square-root count (+0 or +1), upper-cased lines whose words alternate between the
// first two fonts (the first alone when the style names one), size 30, centred and stacked.

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom3 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
