#pragma once
// Member 5: the halves count, banners in the first font at 18: box height H = 2h (h the first
// line's measured height), width the widest line + 2H; gap H × [0.3, 0.4).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom5 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
