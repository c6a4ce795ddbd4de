/*
 * Holds the behaviour of an editable multi-line text: edits, undo, focus and drawing. Typed text
 * goes from insertText to replace, which asks the delegate, stores the result through
 * setTextRecorded and then announces it. setText takes the same storing path but neither asks nor
 * announces. Undo and redo swap whole copies of the text between two stacks and do announce. The
 * caret and selection are shown only while the view is being edited.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/InteractionProbe.h"

#include "platform/ui/TextField.h"

namespace platform::ui {

void TextView::setText(const std::string& t) {
    setTextRecorded(t, true);
}

void TextView::setTextRecorded(const std::string& t, bool record) {
    if (t == m_text) return;
    // A new change makes the undone texts unreachable, so the redo stack is emptied. Equal text
    // has already returned above and leaves both stacks alone.
    if (record) {
        m_undo.push_back(m_text);
        m_redo.clear();
    }
    m_text = t;
    m_selection.collapseTo(m_text.size());
    setNeedsDisplay();
}

bool TextView::undo() {
    if (m_undo.empty()) return false;
    // The current text is saved for redo before it is overwritten. Going from "a" to "ab" and
    // undoing leaves "a" shown and "ab" on the redo stack.
    m_redo.push_back(m_text);
    m_text = std::move(m_undo.back());
    m_undo.pop_back();
    m_selection.collapseTo(m_text.size());
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidChange(this);
    return true;
}

bool TextView::redo() {
    if (m_redo.empty()) return false;
    m_undo.push_back(m_text);
    m_text = std::move(m_redo.back());
    m_redo.pop_back();
    m_selection.collapseTo(m_text.size());
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidChange(this);
    return true;
}

void TextView::clearUndoHistory() {
    m_undo.clear();
    m_redo.clear();
}

void TextView::centerTextVertically() {
    const double needed = sizeThatFits({bounds().width(), 0}).height;
    // With a height of 100 and text needing 40, y becomes -30, and draw subtracts it, which moves
    // the text 30 down.
    const double h = bounds().height();
    // Without scrolling here, text taller than the view is shown from its top.
    const double y = h > needed ? -(h - needed) / 2 : 0;
    if (contentOffset.y == y) return;
    contentOffset.y = y;
    setNeedsDisplay();
}

bool TextView::canBecomeFirstResponder() const {
    if (!editable) return false;
    auto d = delegate.lock();
    // The delegate takes a non-const view, hence the cast in this const query. Without a delegate
    // the answer is yes.
    return !d || d->textViewShouldBeginEditing(const_cast<TextView*>(this));
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate.lock();
    return !d || d->textViewShouldEndEditing(const_cast<TextView*>(this));
}

void TextView::didBecomeFirstResponder() {
    // Set before the delegate is told, so text it inserts from textViewDidBeginEditing is accepted
    // by insertText.
    m_editing = true;
    m_selection.collapseTo(m_text.size());
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidBeginEditing(this);
}

void TextView::didResignFirstResponder() {
    m_editing = false;
    setNeedsDisplay();
    if (auto d = delegate.lock()) d->textViewDidEndEditing(this);
}

bool TextView::replace(TextRange range, const std::string& replacement) {
    if (range.location > m_text.size()) return false;
    // The check above keeps this subtraction from wrapping around. The delegate is asked about the
    // shortened range, the one really replaced.
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto d = delegate.lock())
        if (!d->textViewShouldChangeTextInRange(this, range, replacement)) return false;
    std::string next = m_text;
    next.replace(range.location, range.length, replacement);
    setTextRecorded(next, true);
    // Must follow setTextRecorded, which puts the caret at the end of the text. Replacing {1, 2}
    // with "xyz" leaves it at 4, just after the new text.
    m_selection.collapseTo(range.location + replacement.size());
    if (auto d = delegate.lock()) d->textViewDidChange(this);
    return true;
}

void TextView::insertText(const std::string& text) {
    if (!m_editing || !editable) return;
    m_selection.clampTo(m_text);
    replace(m_selection.range(), text);
}

void TextView::deleteBackward() {
    deleteCharacter(DeleteDirection::Backward);
}

void TextView::touchesEnded(const std::set<Touch*>&, const Event*) {
    // While the probe is active a tap on an editable view is only noted, so it doesn't take the
    // focus.
    if (InteractionProbe::active()) {
        if (editable) InteractionProbe::noteControlTracked(this);
        return;
    }
    if (editable && !isFirstResponder()) becomeFirstResponder();
}

Size TextView::sizeThatFits(Size size) const {
    // A width of zero or less means the view's own width; the height passed in is ignored.
    double w = size.width > 0 ? size.width : bounds().width();
    double inner = w - textContainerInset.left - textContainerInset.right;
    // Empty text is measured as a space, so the view still asks for the height of a line.
    Size s = TextDrawing::measure(m_text.empty() ? " " : m_text, font, inner > 0 ? inner : 0);
    return {w, s.height + textContainerInset.top + textContainerInset.bottom};
}

void TextView::draw(graphics::DrawingContext& ctx, const Rect&) {
    Rect r = bounds().inset(textContainerInset).offsetBy(-contentOffset.x, -contentOffset.y);
    const Color mark = cursorColor.value_or(effectiveTintColor());
    if (m_editing && editable && !m_selection.isEmpty()) {
        const TextRange sel = m_selection.range();
        // Painted before the text so that the glyphs stay on top of the selection.
        TextDrawing::fillSelection(ctx,
                                   TextDrawing::selectionRectsTopAligned(m_text, font, r, textAlignment,
                                                                         sel.location,
                                                                         sel.location + sel.length),
                                   bounds(), mark);
    }
    TextDrawing::drawTopAligned(ctx, m_text, font, r, textColor, textAlignment);
    if (m_editing && editable && m_selection.isEmpty()) {
        // The insertion point where typing goes on: after the text unless the keys moved it.
        const Rect at = TextDrawing::insertionPointTopAligned(m_text, font, r, textAlignment,
                                                              std::min(m_selection.caret, m_text.size()));
        TextDrawing::fillInsertionPoint(ctx, at, r, mark);
    }
}

} // namespace platform::ui
