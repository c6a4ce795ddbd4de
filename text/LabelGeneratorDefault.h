#pragma once
// A plain line: fitted font size, measured width, the font's line height, grown by the rule's
// factors; marked to shrink its font to fit exactly when no factor changed its size.

#include "text/LabelGenerator.h"

namespace tintora {

class LabelGeneratorDefault : public LabelGenerator {
public:
    using LabelGenerator::LabelGenerator;
    LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                LabelProperty& rule, StyleAdditionalData& data) override;
};

} // namespace tintora
