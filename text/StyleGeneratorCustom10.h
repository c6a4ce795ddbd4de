#pragma once
// Member 10: the halves count, a random font per line fitted to width 100, each line with a
// leading space in an entry 100 wide (then widened to 150), left-aligned and stacked.

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom10 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
