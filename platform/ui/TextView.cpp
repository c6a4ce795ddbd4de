#include "platform/ui/TextView.h"

#include "platform/ui/TextField.h"

namespace platform::ui {

void TextView::setText(const std::string& t) {
    if (t == m_text) return;
    m_text = t;
    setNeedsDisplay();
}

bool TextView::canBecomeFirstResponder() const {
    if (!editable) return false;
    auto d = delegate.lock();
    return !d || d->textViewShouldBeginEditing(const_cast<TextView*>(this));
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate.lock();
    return !d || d->textViewShouldEndEditing(const_cast<TextView*>(this));
}

void TextView::didBecomeFirstResponder() {
    m_editing = true;
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(this);
}

void TextView::didResignFirstResponder() {
    m_editing = false;
    if (auto d = delegate.lock()) d->textViewDidEndEditing(this);
}

bool TextView::replace(TextRange range, const std::string& replacement) {
    if (range.location > m_text.size()) return false;
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto d = delegate.lock())
        if (!d->textViewShouldChangeTextInRange(this, range, replacement)) return false;
    m_text.replace(range.location, range.length, replacement);
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidChange(this);
    return true;
}

void TextView::insertText(const std::string& text) {
    if (!m_editing || !editable) return;
    replace({m_text.size(), 0}, text);
}

void TextView::deleteBackward() {
    if (!m_editing || !editable || m_text.empty()) return;
    std::size_t n = TextField::lastCharacterLength(m_text);
    replace({m_text.size() - n, n}, {});
}

void TextView::touchesEnded(const std::set<Touch*>&, const Event*) {
    if (editable && !isFirstResponder()) becomeFirstResponder();
}

Size TextView::sizeThatFits(Size size) const {
    double w = size.width > 0 ? size.width : bounds().width();
    double inner = w - textContainerInset.left - textContainerInset.right;
    Size s = TextDrawing::measure(m_text.empty() ? " " : m_text, font, inner > 0 ? inner : 0);
    return {w, s.height + textContainerInset.top + textContainerInset.bottom};
}

void TextView::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect r = bounds().inset(textContainerInset);
    TextDrawing::drawTopAligned(ctx, m_text, font, r, textColor, textAlignment);
}

} // namespace platform::ui
