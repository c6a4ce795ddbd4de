#pragma once
// One-call text measuring and drawing for labels, buttons and curved text. For more control
// (alignment, line limits, line ranges) use TextLayout directly.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"

#include <string>
#include <vector>

namespace platform::graphics {

class AttributedString;
class DrawingContext;

// One glyph (grapheme cluster) placed on its own: `position` is the centre of its advance on
// the baseline, and the glyph is turned by `angle` radians (clockwise on screen) about it.
struct GlyphPlacement {
    std::string text;
    Point position;
    double angle = 0;
};

class TextRenderer {
public:
    // The size of `text` on one line (paragraph breaks still start new lines).
    static Size measure(const std::string& text, const Font& font);
    // The size of an attributed text on one line; `font` stands where no font range applies.
    static Size measure(const AttributedString& text, const Font& font);
    // The size of `text` wrapped to `width` at word boundaries, at most `maxLines` lines (0 = all).
    static Size measure(const std::string& text, const Font& font, double width, int maxLines = 0);
    // Advances of each Unicode character of `text` laid out on one line, kerning included.
    // A cluster of several characters (a letter with combining marks) gives its whole
    // advance to its first character.
    static std::vector<double> characterAdvances(const std::string& text, const Font& font);

    // Draws one line with its top left at `point`.
    static void draw(DrawingContext& ctx, const std::string& text, const Font& font, Point point,
                     const Color& color);
    static void draw(DrawingContext& ctx, const AttributedString& text, const Font& font, Point point,
                     const Color& color);
    // Draws wrapped into `rect` (top aligned, clipped to nothing: text may overflow the bottom
    // unless `maxLines` limits it).
    static void draw(DrawingContext& ctx, const std::string& text, const Font& font, const Rect& rect,
                     const Color& color, TextAlignment alignment = TextAlignment::Left, int maxLines = 0);
    static void drawGlyphs(DrawingContext& ctx, const std::vector<GlyphPlacement>& glyphs, const Font& font,
                           const Color& color);
};

} // namespace platform::graphics
