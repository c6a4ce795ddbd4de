#pragma once
// What the one-line field and the multi-line view share as editable text: the text, where
// typing goes in it (TextSelection), and the keys that move, select and delete there. Each
// control keeps its own rules for a change (its delegate, its limits) in replace().

#include "platform/ui/TextSelection.h"

#include <string>

namespace platform::ui {

class TextEditing {
public:
    virtual ~TextEditing() = default;

    const std::string& text() const { return m_text; }
    bool isEditing() const { return m_editing; }

    // Where typing goes: the caret and selection (byte offsets; TextSelection.h). Typing and
    // deleting act there; the text set from outside puts the caret at its end.
    TextRange selectedRange() const { return m_selection.range(); }
    void setSelectedRange(TextRange range);
    std::string selectedText() const;
    virtual void moveCaret(CaretMotion motion, bool extend);
    void selectAll();
    // Deletes the selection, or the character after the caret.
    void deleteForward();

protected:
    // Deletes the selection, or the character on `direction`'s side of the caret.
    void deleteCharacter(DeleteDirection direction);
    // Whether the keys may change the text now (editing, and for a view, editable).
    virtual bool acceptsEdits() const { return m_editing; }
    // Applies a replacement when the control's rules allow it; true when the text changed.
    virtual bool replace(TextRange range, const std::string& replacement) = 0;
    // The caret or selection moved: the control redraws.
    virtual void selectionDidChange() = 0;

    std::string m_text;
    TextSelection m_selection;
    bool m_editing = false;
};

} // namespace platform::ui
