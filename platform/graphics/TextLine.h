#pragma once
// One line of attributed text, shaped once: its grapheme clusters with their fonts and
// positions, its typographic bounds, drawing (whole or one cluster under any transform) and
// justification to a width.
//
// Typographic bounds, our formula:
//   width   = the sum of the clusters' advances, each advance including the kerning in force
//             at the cluster's first character (kerning is added after every cluster, the last
//             one included);
//   ascent  = the largest ascender among the fonts of the line's clusters;
//   descent = the largest descent (the descender's magnitude) among those fonts;
//   leading = the largest line gap among those fonts;
//   height  = ascent + descent + leading.
// An empty line measures zero in every value. Baseline offsets move glyphs when drawn and do
// not change the bounds.
//
// Justification, our rule: a line narrower than the target width grows to it. The extra
// space goes in equal parts to the inter-word gaps (space clusters with a non-space cluster
// somewhere before and after them); a line without such a gap spreads it equally between
// its characters (after every cluster but the last). A line of one cluster, or one already
// as wide as the target or wider, stays as it is.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::graphics {

class DrawingContext;
class TextLayout;

class TextLine {
public:
    struct TypographicBounds {
        double width = 0;
        double ascent = 0;
        double descent = 0; // positive
        double leading = 0;
        double height() const { return ascent + descent + leading; }
    };
    // One grapheme cluster in visual order.
    struct Cluster {
        std::string text;
        std::size_t charStart = 0; // in Unicode code points
        Font font;
        double x = 0;       // start of the cluster along the baseline
        double advance = 0; // to the next cluster, kerning included
        double baselineOffset = 0;
        bool underline = false;
    };

    TextLine(const AttributedString& text, const Font& font);
    TextLine(const std::string& text, const Font& font);

    const std::string& string() const { return m_text; }
    TypographicBounds typographicBounds() const;
    const std::vector<Cluster>& clusters() const { return m_clusters; }

    // A copy of this line justified to `width` (the rule above).
    TextLine justified(double width) const;

    // Draws the line with the start of its baseline at `baselineOrigin`.
    void draw(DrawingContext& ctx, Point baselineOrigin, const Color& color) const;
    // Draws cluster `index` alone with the start of its baseline at the origin of `transform`
    // (mapped into the context's space): rotated, scaled or sheared with it. Out of range
    // draws nothing.
    void drawCluster(DrawingContext& ctx, std::size_t index, const AffineTransform& transform,
                     const Color& color) const;

private:
    std::string m_text;
    // What the line was shaped from, and whether its clusters still sit where shaping put them
    // (no kerning, not justified): such a line draws in one pass instead of cluster by cluster.
    std::shared_ptr<const TextLayout> m_shaped;
    bool m_asShaped = true;
    std::vector<Cluster> m_clusters;
    TypographicBounds m_bounds;
};

} // namespace platform::graphics
