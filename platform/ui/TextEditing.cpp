/*
 * Holds the selection commands shared by text controls: each one changes m_selection against
 * m_text and then reports it through selectionDidChange(), while deletions go through the
 * control's own replace().
 */
#include "platform/ui/TextEditing.h"

namespace platform::ui {

void TextEditing::setSelectedRange(TextRange range) {
    m_selection.select(m_text, range);
    selectionDidChange();
}

std::string TextEditing::selectedText() const {
    return m_selection.selectedText(m_text);
}

void TextEditing::moveCaret(CaretMotion motion, bool extend) {
    m_selection.move(m_text, motion, extend);
    selectionDidChange();
}

void TextEditing::selectAll() {
    m_selection.selectAll(m_text);
    selectionDidChange();
}

void TextEditing::deleteForward() {
    deleteCharacter(DeleteDirection::Forward);
}

void TextEditing::deleteCharacter(DeleteDirection direction) {
    if (!acceptsEdits()) return;
    const TextRange r = m_selection.deletion(m_text, direction);
    // An empty range means there is nothing to delete, so replace() is not called.
    if (r.length > 0) replace(r, {});
}

} // namespace platform::ui
