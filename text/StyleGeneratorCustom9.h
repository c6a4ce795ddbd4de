#pragma once
// Member 9: the halves count, a random font per line fitted to 100 × [0.6, 0.9) (drawn per line)
// and measured as the line followed by "ai"; the line is stored with a leading space; one
// alignment (left, centre or right) and one rotation in [−5, 0) degrees for all lines.

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom9 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
