#pragma once
// An RGBA colour with components in [0, 1] (sRGB, not premultiplied), or a pattern colour:
// an image tiled from the drawing view's origin. A pattern colour's components hold the
// image's average colour, so code that only reads components still gets a fair answer.

#include <memory>
#include <optional>
#include <string>

namespace platform::graphics {

class Image;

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
    // Fills and text drawn with this colour tile `image` (at its scale) from the view's
    // origin. A missing image gives opaque black.
    static Color pattern(std::shared_ptr<const Image> image);
    bool isPattern() const { return m_pattern != nullptr; }
    const std::shared_ptr<const Image>& patternImage() const { return m_pattern; }

    HSBA hsb() const;
    // The platform's white level of a colour: luminance-free average used by getWhite.
    double whiteLevel() const;
    std::string hexString() const; // "RRGGBB", rounded
    Color withAlpha(double a) const {
        Color c = *this;
        c.alpha = a;
        return c;
    }

    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }

private:
    std::shared_ptr<const Image> m_pattern;
};

} // namespace platform::graphics
