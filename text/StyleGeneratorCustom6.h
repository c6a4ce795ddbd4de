#pragma once
// Member 6: the halves count, bordered plain lines in the first font at 18 in boxes of member 7's
// size; border 0.12 H; gap H × [0.3, 0.5).

#include "text/StyleGeneratorCustom.h"

namespace tintora {

class StyleGeneratorCustom6 : public StyleGeneratorCustom {
public:
    using StyleGeneratorCustom::StyleGeneratorCustom;
    StyleDetailInfoPtr generateStyleForText(const std::string& text, bool isLineBreakOn,
                                            std::int64_t textAlignment, const StyleProperty* style) override;
};

} // namespace tintora
