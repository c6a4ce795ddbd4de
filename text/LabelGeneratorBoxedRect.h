#pragma once
// A line in a filled box. Font and size are the style's shared ones when it shares one font
// size, else fitted; the box is the shared bound when the style shares one, else the measured
// size, grown by the rule's factors. A background image the rule names (a bundle image) grows
// the box to the image's proportions (k = max(width / image width, height / image height),
// box = image size × k) and becomes the line's image: the image itself when the rule may use
// it as a layer, else the image with the line's text drawn over it in green (centred). A
// named image missing from the bundle counts as none.

#include "text/LabelGenerator.h"

#include "platform/graphics/Image.h"

namespace tintora {

class LabelGeneratorBoxedRect : public LabelGenerator {
public:
    using LabelGenerator::LabelGenerator;
    LabelDetailInfoPtr generateLabelViewForText(const std::string& text, const StyleProperty& style,
                                                LabelProperty& rule, StyleAdditionalData& data) override;

    static platform::graphics::Size adjustLabelSizeForImageSize(platform::graphics::Size image,
                                                                platform::graphics::Size size);
    static platform::graphics::ImagePtr createImageForLabel(const platform::graphics::ImagePtr& image,
                                                            LabelDetailInfo& line, const LabelProperty& rule);
    // A bundle image by name (with or without its extension), or nullptr.
    static platform::graphics::ImagePtr bundleImage(const std::string& name);
};

} // namespace tintora
