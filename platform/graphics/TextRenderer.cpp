/*
 * Measures and draws text by building a TextLayout for each call and dropping it at the end, so
 * nothing is cached between calls. A caller that needs several answers about one text shapes it
 * once by keeping its own layout.
 */
#include "platform/graphics/TextRenderer.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/DrawingContext.h"

#include <glib.h>

namespace platform::graphics {

Size TextRenderer::measure(const std::string& text, const Font& font) {
    return TextLayout(text, font).size();
}

Size TextRenderer::measure(const AttributedString& text, const Font& font) {
    return TextLayout(text, font).size();
}

void TextRenderer::draw(DrawingContext& ctx, const AttributedString& text, const Font& font, Point point,
                        const Color& color) {
    TextLayout(text, font).draw(ctx, point, color);
}

Size TextRenderer::measure(const std::string& text, const Font& font, double width, int maxLines) {
    TextLayout layout(text, font);
    // A width of zero or less turns wrapping off, and the line limit then has no effect.
    layout.setWidth(width);
    layout.setMaxLines(maxLines);
    return layout.size();
}

std::vector<double> TextRenderer::characterAdvances(const std::string& text, const Font& font) {
    TextLayout layout(text, font);
    // Counted on the repaired text, as the clusters' charStart values are; for invalid input the
    // number of advances can differ from what the caller's bytes suggest.
    const std::string& valid = layout.text();
    std::vector<double> advances(
        static_cast<std::size_t>(g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size()))), 0.0);
    for (const TextLayout::Cluster& c : layout.clusters()) {
        // Characters at which no cluster starts, such as combining marks and line breaks, keep an
        // advance of 0.
        if (c.charStart < advances.size()) advances[c.charStart] += c.advance;
    }
    return advances;
}

void TextRenderer::draw(DrawingContext& ctx, const std::string& text, const Font& font, Point point,
                        const Color& color) {
    TextLayout(text, font).draw(ctx, point, color);
}

void TextRenderer::draw(DrawingContext& ctx, const std::string& text, const Font& font, const Rect& rect,
                        const Color& color, TextAlignment alignment, int maxLines) {
    TextLayout layout(text, font);
    layout.setWidth(rect.width());
    layout.setAlignment(alignment);
    layout.setMaxLines(maxLines);
    layout.draw(ctx, rect.origin, color);
}

void TextRenderer::drawGlyphs(DrawingContext& ctx, const std::vector<GlyphPlacement>& glyphs,
                              const Font& font, const Color& color) {
    for (const GlyphPlacement& g : glyphs) {
        if (g.text.empty()) continue;
        TextLayout layout(g.text, font);
        Size sz = layout.size();
        double baseline = layout.firstBaseline();
        ctx.saveState();
        // The translation must come before the rotation, so that the glyph turns about its own
        // position and not about the context's origin.
        ctx.translate(g.position.x, g.position.y);
        ctx.rotate(g.angle);
        // Puts the middle of the advance on the baseline at the origin: a glyph 10 wide with its
        // baseline at 12 is drawn from (-5, -12).
        layout.draw(ctx, Point{-sz.width / 2, -baseline}, color);
        ctx.restoreState();
    }
}

} // namespace platform::graphics
