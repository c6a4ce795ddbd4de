#pragma once
// A line between bars on its sides: the text is fitted into 0.7 of the bounding width B and
// the line is B wide; the rule's bounding width is left as it was found.

#include "text/LabelGenerator.h"

namespace tintora {

class LabelGeneratorLineOnSides : public LabelGenerator {
public:
    using LabelGenerator::LabelGenerator;
    LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                LabelProperty& rule, StyleAdditionalData& data) override;
};

} // namespace tintora
