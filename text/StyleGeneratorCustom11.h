#pragma once
// Member 11: the halves count, a random font per line fitted to 100 × [0.5, 0.9) (drawn per line),
// each line with a leading space, centred in the widest width and stacked; entries widened 1.5
// times after placement.

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom11 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
