#pragma once
// Member 4: the square-root count (−1 to +1), fonts by the block rule, size 18, fully justified
// lines as wide as the widest W between a rule above (W × 4) and below (W × 1).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom4 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
