/*
 * Stores a label's text in plain and attributed form, measures it and draws it, shrinking a single
 * line to fit when asked. Plain text shrinks through `effectiveFont`; rich text goes through
 * `effectiveScale`, which yields a factor for `scaledText` to apply to every run. Both are worked
 * out afresh from the current bounds on each call, so no fitted size is stored that could go
 * stale. The setters only update state and request a redraw.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<Label> Label::create(const std::string& text, const Rect& frame) {
    auto l = make<Label>(frame);
    l->setText(text);
    return l;
}

namespace {

// `text` with every font and kerning scaled by `factor` (baseline offsets too, so raised
// glyphs keep their place relative to the smaller text).
AttributedString scaledText(const AttributedString& text, double factor) {
    if (factor == 1.0) return text;
    AttributedString out(text.string());
    for (const auto& r : text.colorRuns())
        out.addForegroundColor(r.color, r.charStart, r.charLength);
    for (const auto& r : text.attributeRuns()) {
        if (r.font) out.addFont(r.font->withSize(r.font->pointSize() * factor), r.charStart, r.charLength);
        if (r.kerning) out.addKerning(*r.kerning * factor, r.charStart, r.charLength);
        if (r.baselineOffset) out.addBaselineOffset(*r.baselineOffset * factor, r.charStart, r.charLength);
        if (r.underline) out.addUnderline(*r.underline, r.charStart, r.charLength);
    }
    if (text.paragraphAlignment()) out.setParagraphAlignment(*text.paragraphAlignment());
    if (text.paragraphLineSpacing()) out.setParagraphLineSpacing(*text.paragraphLineSpacing() * factor);
    return out;
}

} // namespace

void Label::setText(const std::string& t) {
    // Equal text may be skipped only when no colour runs or rich attributes remain, since setting
    // plain text must also clear those.
    if (t == m_text && m_colorRuns.empty() && !hasRichAttributes()) return;
    m_text = t;
    m_attributed = AttributedString(t);
    m_colorRuns.clear();
    setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
    m_text = text.string();
    m_attributed = text;
    m_colorRuns = text.colorRuns();
    setNeedsDisplay();
}

// Gives 1 unless shrinking is on, the label has exactly one line, and both text and width are
// non-empty.
double Label::effectiveScale() const {
    if (!adjustsFontSizeToFitWidth || m_lines != 1 || m_text.empty() || bounds().width() <= 0) return 1.0;
    // Plain text reuses the font search, so a 17 pt font shrunk to 13.6 pt gives 0.8.
    if (!hasRichAttributes()) return effectiveFont().pointSize() / m_font.pointSize();
    const double width = bounds().width();
    // Without a minimum factor the floor is 4 pt, turned into a factor of the label's font size.
    const double minFactor = minimumScaleFactor > 0 ? minimumScaleFactor : 4.0 / m_font.pointSize();
    auto fits = [&](double f) {
        // Measures as one clipped line, so wrapping or truncation cannot make overlong text seem
        // to fit.
        return TextDrawing::measure(scaledText(m_attributed, f), m_font.withSize(m_font.pointSize() * f), 0,
                                    1, LineBreakMode::ByClipping)
                   .width <= width;
    };
    if (fits(1.0)) return 1.0;
    // The same half-point steps of the label's own font as plain text shrinks by.
    for (double s = m_font.pointSize() - 0.5; s >= m_font.pointSize() * minFactor - 1e-9; s -= 0.5)
        if (fits(s / m_font.pointSize())) return s / m_font.pointSize();
    return minFactor;
}

AttributedString Label::effectiveAttributedText() const {
    return scaledText(m_attributed, effectiveScale());
}

void Label::setFont(const Font& f) {
    m_font = f;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& c) {
    m_textColor = c;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int n) {
    // Negative counts become 0, which the code below handles as multi-line, because only 1 selects
    // the single-line path.
    m_lines = std::max(0, n);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode m) {
    m_breakMode = m;
    setNeedsDisplay();
}

Font Label::effectiveFont() const {
    if (!adjustsFontSizeToFitWidth || m_lines != 1 || m_text.empty() || bounds().width() <= 0) return m_font;
    double width = bounds().width();
    // At 17 pt with a factor of 0.9 the floor is 15.3 pt: the loop tries 16.5, 16 and 15.5, then
    // falls back to 15.3. The loop's tolerance keeps a floor that lies exactly on a step from
    // being lost to rounding.
    double minSize = minimumScaleFactor > 0 ? m_font.pointSize() * minimumScaleFactor : 4.0;
    if (TextDrawing::measure(m_text, m_font).width <= width) return m_font;
    // Shrink in half-point steps until the line fits or the minimum is reached.
    for (double s = m_font.pointSize() - 0.5; s >= minSize - 1e-9; s -= 0.5) {
        Font f = m_font.withSize(s);
        if (TextDrawing::measure(m_text, f).width <= width) return f;
    }
    // The minimum is returned even if the text is still too wide; the line break mode then decides
    // how it is cut.
    return m_font.withSize(minSize);
}

Size Label::sizeThatFits(Size size) const {
    if (m_text.empty()) return {0, 0};
    // A single line ignores the offered width and reports its full length, measured at the
    // unshrunk font.
    double maxWidth = m_lines == 1 ? 0 : (size.width > 0 ? size.width : 0);
    LineBreakMode mode = m_lines == 1 ? LineBreakMode::ByClipping : LineBreakMode::ByWordWrapping;
    Size s = hasRichAttributes() ? TextDrawing::measure(m_attributed, m_font, maxWidth, m_lines, mode)
                                 : TextDrawing::measure(m_text, m_font, maxWidth, m_lines, mode);
    // Rounds up, so 40.2 becomes 41 and the label is not made smaller than its measured text.
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({0, 0});
}

void Label::draw(graphics::DrawingContext& ctx, const Rect&) {
    Color c = (highlighted && highlightedTextColor) ? *highlightedTextColor : m_textColor;
    // Multiplies the colour's own alpha, so a text colour at 0.8 is drawn at 0.36 when disabled.
    if (!enabled) c = c.withAlpha(c.alpha * 0.45);
    drawText(ctx, bounds(), c);
}

void Label::drawText(graphics::DrawingContext& ctx, const Rect& rect, const Color& c,
                     const AttributedString* text) const {
    LineBreakMode mode = m_breakMode;
    // Several lines wrap by words and truncate the last one.
    if (m_lines != 1 && (mode == LineBreakMode::ByTruncatingTail || mode == LineBreakMode::ByTruncatingHead ||
                         mode == LineBreakMode::ByTruncatingMiddle))
        mode = LineBreakMode::ByWordWrapping;
    // A caller's `text` takes the rich path even in a plain label, at the scale worked out from
    // the label's own text.
    if (text || hasRichAttributes()) {
        const double f = effectiveScale();
        const AttributedString drawn = scaledText(text ? *text : m_attributed, f);
        TextDrawing::draw(ctx, drawn, m_font.withSize(m_font.pointSize() * f), rect, c, m_alignment, m_lines,
                          mode);
        return;
    }
    // Plain text still carries its colour runs, which need no scaling because they hold only
    // colours and character ranges.
    TextDrawing::draw(ctx, m_text, effectiveFont(), rect, c, m_alignment, m_lines, mode, m_colorRuns);
}

} // namespace platform::ui
