#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<Label> Label::create(const std::string& text, const Rect& frame) {
    auto l = make<Label>(frame);
    l->setText(text);
    return l;
}

void Label::setText(const std::string& t) {
    if (t == m_text && m_colorRuns.empty()) return;
    m_text = t;
    m_colorRuns.clear();
    setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
    m_text = text.string();
    m_colorRuns = text.colorRuns();
    setNeedsDisplay();
}

AttributedString Label::attributedText() const {
    AttributedString out(m_text);
    for (const auto& r : m_colorRuns)
        out.addForegroundColor(r.color, r.charStart, r.charLength);
    return out;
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
    double minSize = minimumScaleFactor > 0 ? m_font.pointSize() * minimumScaleFactor : 4.0;
    if (TextDrawing::measure(m_text, m_font).width <= width) return m_font;
    // Shrink in half-point steps until the line fits or the minimum is reached.
    for (double s = m_font.pointSize() - 0.5; s >= minSize - 1e-9; s -= 0.5) {
        Font f = m_font.withSize(s);
        if (TextDrawing::measure(m_text, f).width <= width) return f;
    }
    return m_font.withSize(minSize);
}

Size Label::sizeThatFits(Size size) const {
    if (m_text.empty()) return {0, 0};
    double maxWidth = m_lines == 1 ? 0 : (size.width > 0 ? size.width : 0);
    LineBreakMode mode = m_lines == 1 ? LineBreakMode::ByClipping : LineBreakMode::ByWordWrapping;
    Size s = TextDrawing::measure(m_text, m_font, maxWidth, m_lines, mode);
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({0, 0});
}

void Label::draw(graphics::DrawingContext& ctx, const Rect&) {
    Color c = (highlighted && highlightedTextColor) ? *highlightedTextColor : m_textColor;
    if (!enabled) c = c.withAlpha(c.alpha * 0.45);
    LineBreakMode mode = m_breakMode;
    // Several lines wrap by words and truncate the last one.
    if (m_lines != 1 && (mode == LineBreakMode::ByTruncatingTail || mode == LineBreakMode::ByTruncatingHead ||
                         mode == LineBreakMode::ByTruncatingMiddle))
        mode = LineBreakMode::ByWordWrapping;
    TextDrawing::draw(ctx, m_text, effectiveFont(), bounds(), c, m_alignment, m_lines, mode, m_colorRuns);
}

} // namespace platform::ui
