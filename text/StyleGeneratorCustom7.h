#pragma once
// Member 7: the halves count, boxed lines in the first font at 18: box H = 1.5h high (h the first
// line's measured height) and 1.5h + the widest line wide (lines measured in their block
// fonts); gap H × [0.3, 0.5).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom7 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
