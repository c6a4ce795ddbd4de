#pragma once
// Where typing goes in an editable text: a caret and, when it has been extended, the
// selection between an anchor and the caret. Positions are byte offsets of the UTF-8 text,
// always on character boundaries; moves go a whole character (or line) at a time.

#include "platform/ui/TextFieldDelegate.h"

#include <cstddef>
#include <string>

namespace platform::ui {

enum class CaretMotion { Left, Right, LineStart, LineEnd, Up, Down, Start, End };
// Which way a delete key removes a character: Backspace backward, Delete forward.
enum class DeleteDirection { Backward, Forward };

class TextSelection {
public:
    std::size_t anchor = 0;
    std::size_t caret = 0;

    TextRange range() const;
    bool isEmpty() const { return anchor == caret; }
    void collapseTo(std::size_t at) { anchor = caret = at; }
    void selectAll(const std::string& text);
    // Moves the caret; `extend` keeps the anchor (Shift), otherwise a selection collapses to
    // the side the motion points at before a plain move.
    void move(const std::string& text, CaretMotion motion, bool extend);
    // Back on the text after it changed under the selection.
    void clampTo(const std::string& text);
    // Sets anchor and caret from `r`, put back on `text`.
    void select(const std::string& text, TextRange r);
    // The selected part of `text`.
    std::string selectedText(const std::string& text) const;
    // What a delete key removes from `text`: the selection, else the character before
    // (Backspace) or after (Delete) the caret; an empty range at that end of the text.
    TextRange deletion(const std::string& text, DeleteDirection direction);

    // Byte length of the character before / after `at` (0 at the ends).
    static std::size_t characterBefore(const std::string& text, std::size_t at);
    static std::size_t characterAfter(const std::string& text, std::size_t at);
};

} // namespace platform::ui
