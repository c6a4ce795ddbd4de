#pragma once
// A line between bars above and below: fitted size, measured width, 1.4 times the measured
// height.

#include "text/LabelGenerator.h"

namespace tintora {

class LabelGeneratorLineAboveBelow : public LabelGenerator {
public:
    using LabelGenerator::LabelGenerator;
    LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                LabelProperty& rule, StyleAdditionalData& data) override;
};

} // namespace tintora
