/*
 * Shapes a line once through a TextLayout and keeps its clusters with their own fonts, advances
 * and offsets. The constructor adds kerning to the shaped advances and derives the bounds from the
 * result; justified() widens advances in a copy and places the clusters again. Drawing takes one
 * of two ways, chosen by m_asShaped: the shared layout in a single pass, or each cluster by itself
 * at its stored x. Code that changes a cluster's position must therefore clear that flag, or the
 * line would draw at its old positions.
 */
#include "platform/graphics/TextLine.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace platform::graphics {

namespace {

bool isSpaceCluster(const TextLine::Cluster& c) {
    // The empty test is needed because all_of is true for an empty range. Only the plain space
    // counts, not tabs or no-break spaces.
    return !c.text.empty() && std::all_of(c.text.begin(), c.text.end(), [](char ch) { return ch == ' '; });
}

// The line's advances come from shaping with its fonts only: kerning is our own sum (the
// formula in the header), baseline offsets and underlines only matter when drawing.
AttributedString fontsOnly(const AttributedString& text) {
    AttributedString out(text.string());
    for (const TextAttributeRun& run : text.attributeRuns())
        if (run.font) out.addFont(*run.font, run.charStart, run.charLength);
    return out;
}

bool underlinedAt(const AttributedString& text, std::size_t index) {
    bool on = false;
    for (const TextAttributeRun& run : text.attributeRuns())
        if (run.underline && run.covers(index)) on = *run.underline;
    return on;
}

} // namespace

TextLine::TextLine(const std::string& text, const Font& font) : TextLine(AttributedString(text), font) {}

TextLine::TextLine(const AttributedString& text, const Font& font) {
    // Baseline offsets and underlines do not move glyphs along the line: the layout shaped
    // for the advances also draws the line while its clusters keep their shaped positions.
    AttributedString drawn = fontsOnly(text);
    for (const TextAttributeRun& run : text.attributeRuns()) {
        if (run.baselineOffset) drawn.addBaselineOffset(*run.baselineOffset, run.charStart, run.charLength);
        if (run.underline) drawn.addUnderline(*run.underline, run.charStart, run.charLength);
        // One run of non-zero kerning is enough to make the whole line draw cluster by cluster, as
        // the layout never learns of kerning.
        if (run.kerning && *run.kerning != 0) m_asShaped = false;
    }
    m_shaped = std::make_shared<const TextLayout>(drawn, font);
    const TextLayout& shaped = *m_shaped;
    // Taken from the layout, whose text has been made valid UTF-8, so the clusters' charStart
    // values count in this string.
    m_text = shaped.text();
    double x = 0;
    for (const TextLayout::Cluster& c : shaped.clusters()) {
        Cluster out;
        out.text = c.text;
        out.charStart = c.charStart;
        out.font = text.fontAt(c.charStart, font);
        out.x = x;
        // Two clusters shaped 10 wide with a kerning of 2 stand at x 0 and 12, and the line is 24
        // wide.
        out.advance = c.advance + text.kerningAt(c.charStart);
        out.baselineOffset = text.baselineOffsetAt(c.charStart);
        out.underline = underlinedAt(text, c.charStart);
        x += out.advance;
        m_clusters.push_back(std::move(out));
    }
    m_bounds.width = x;
    for (const Cluster& c : m_clusters) {
        m_bounds.ascent = std::max(m_bounds.ascent, c.font.ascender());
        // Descenders are negative below the baseline, so -3 gives a descent of 3. Each maximum
        // starts from zero, which is what an empty line keeps.
        m_bounds.descent = std::max(m_bounds.descent, -c.font.descender());
        m_bounds.leading = std::max(m_bounds.leading, c.font.leading());
    }
}

TextLine::TypographicBounds TextLine::typographicBounds() const {
    return m_bounds;
}

TextLine TextLine::justified(double width) const {
    TextLine out = *this;
    const double extra = width - m_bounds.width;
    if (extra <= 0 || m_clusters.size() < 2) return out;
    out.m_asShaped = false;
    std::vector<std::size_t> gaps;
    auto firstWord = std::find_if_not(m_clusters.begin(), m_clusters.end(), isSpaceCluster);
    auto lastWord = std::find_if_not(m_clusters.rbegin(), m_clusters.rend(), isSpaceCluster);
    if (firstWord != m_clusters.end()) {
        const auto from = static_cast<std::size_t>(firstWord - m_clusters.begin());
        // Turns the distance from the end back into an index. For " a b " the first word is at 1
        // and the last at 5 - 1 - 1 = 3, so only the space at 2 is a gap and the outer spaces keep
        // their width.
        const auto to = m_clusters.size() - 1 - static_cast<std::size_t>(lastWord - m_clusters.rbegin());
        for (std::size_t i = from + 1; i < to; ++i)
            if (isSpaceCluster(m_clusters[i])) gaps.push_back(i);
    }
    // Reached by a single word and also by a line of nothing but spaces. With at least two
    // clusters there is at least one gap, so the division below is never by zero.
    if (gaps.empty())
        for (std::size_t i = 0; i + 1 < m_clusters.size(); ++i)
            gaps.push_back(i);
    // 12 points of extra space over 3 gaps add 4 to each.
    const double share = extra / static_cast<double>(gaps.size());
    for (std::size_t i : gaps)
        out.m_clusters[i].advance += share;
    double x = 0;
    for (Cluster& c : out.m_clusters) {
        c.x = x;
        x += c.advance;
    }
    out.m_bounds.width = x;
    return out;
}

void TextLine::drawCluster(DrawingContext& ctx, std::size_t index, const AffineTransform& transform,
                           const Color& color) const {
    if (index >= m_clusters.size()) return;
    const Cluster& c = m_clusters[index];
    if (c.text.empty()) return;
    // The cluster is laid out afresh from its own text and font; its kerning and x play no part,
    // since the transform alone places it.
    AttributedString glyphs(c.text);
    if (c.underline) glyphs.addUnderline(true, 0, glyphs.length());
    TextLayout layout(glyphs, c.font);
    ctx.saveState();
    ctx.concat(transform);
    // The layout draws from its top left, so moving it up by its baseline puts that baseline on
    // the origin. A positive offset raises it further: offset 3 and baseline 12 give y -15.
    layout.draw(ctx, Point{0, -c.baselineOffset - layout.firstBaseline()}, color);
    ctx.restoreState();
}

void TextLine::draw(DrawingContext& ctx, Point baselineOrigin, const Color& color) const {
    if (m_asShaped) {
        if (m_clusters.empty()) return;
        // The shaped layout already carries the baseline offsets and underlines, so nothing needs
        // adding here.
        m_shaped->draw(ctx, Point{baselineOrigin.x, baselineOrigin.y - m_shaped->firstBaseline()}, color);
        return;
    }
    for (std::size_t i = 0; i < m_clusters.size(); ++i)
        drawCluster(ctx, i,
                    AffineTransform::translation(baselineOrigin.x + m_clusters[i].x, baselineOrigin.y),
                    color);
}

} // namespace platform::graphics
