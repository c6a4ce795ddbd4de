#pragma once
// An RGBA colour with components in [0, 1] (sRGB, not premultiplied).

#include <optional>
#include <string>

namespace platform::graphics {

struct HSBA {
    double hue = 0, saturation = 0, brightness = 0, alpha = 1;
};

class Color {
public:
    double red = 0, green = 0, blue = 0, alpha = 1;

    Color() = default;
    Color(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) {}
    static Color white(double level = 1.0, double alpha = 1.0) { return Color(level, level, level, alpha); }
    static Color black() { return Color(0, 0, 0, 1); }
    static Color clear() { return Color(0, 0, 0, 0); }
    static Color fromHSB(double hue, double saturation, double brightness, double alpha = 1.0);
    // "RRGGBB" or "#RRGGBB" (also "RRGGBBAA"); nullopt when malformed.
    static std::optional<Color> fromHex(const std::string& hex);
    static Color fromBytes(int r, int g, int b, int a = 255) {
        return Color(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
    }

    HSBA hsb() const;
    // The platform's white level of a colour: luminance-free average used by getWhite.
    double whiteLevel() const;
    std::string hexString() const; // "RRGGBB", rounded
    Color withAlpha(double a) const { return Color(red, green, blue, a); }

    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace platform::graphics
