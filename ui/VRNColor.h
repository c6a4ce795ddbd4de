#pragma once
// Colour helpers: colours from hexadecimal text, a random colour, the colour of one
// pixel, and contrast helpers.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace tintora {

class VRNColor {
public:
    VRNColor() = delete;

    // The text scanned as a hexadecimal integer (optional "0x"; text that does not scan
    // gives 0): red bits 16-23, green 8-15, blue 0-7.
    static platform::graphics::Color colorWithHexaValue(const std::string& text, double alpha);
    // Each channel from 1/255 to 1; alpha 1.
    static platform::graphics::Color randomColor();
    // The straight colour of the stored pixel at (x, y) in pixel coordinates; nullopt for a
    // point outside the image.
    static std::optional<platform::graphics::Color> colorWithImage(const platform::graphics::Image& image,
                                                                   long x, long y);
    // Black on light colours, white on dark ones (0.299 R + 0.587 G + 0.114 B > 186 on 0-255).
    static platform::graphics::Color vrnBinaryInvertColorFromColor(const platform::graphics::Color& color);
    static double getLuminanceFromColor(const platform::graphics::Color& color);
    // The crop tool's colours: the masks around the crop rectangle, its border and
    // rule-of-thirds lines, its corner brackets, and the straighten grid.
    static platform::graphics::Color maskColor();
    static platform::graphics::Color cropLineColor();
    static platform::graphics::Color cropHandlerColor();
    static platform::graphics::Color gridLineColor();
    // The value `colorWithHexaValue` scans from the text.
    static std::uint32_t scanHexInt(const std::string& text);
};

} // namespace tintora
