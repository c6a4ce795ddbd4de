// The caret moves a whole character or line at a time on UTF-8 text, Shift extends the
// selection from its anchor, and a plain Left/Right collapses a selection to that side.
// Backspace and Delete remove the selection, else one whole character on their side.

#include "platform/ui/TextSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ui::CaretMotion;
using platform::ui::DeleteDirection;
using platform::ui::TextRange;
using platform::ui::TextSelection;

// Every case starts from a fresh selection, so no column is carried from one move to the next: the
// second Down begins at the clamped offset 9, which is column 2, and not at the column 4 of the
// first.
TEST(TextSelectionTest, MovesByCharacterAndLine) {
    // Byte offsets: h 0, é 1-2, l 3, l 4, o 5, newline 6, a 7, b 8, newline 9, w 10, € 11-13, r
    // 14, l 15, d 16, newline 17, the emoji 18-21, x 22, y 23, size 24. The expected ranges depend
    // on them. A hex digit placed straight after an escape would be read as part of that escape.
    const std::string text =
        "h\xC3\xA9llo\nab\nw\xE2\x82\xACrld\n\xF0\x9F\x98\x80xy"; // "héllo\nab\nw€rld\n😀xy"
    struct Case {
        const char* name;
        std::size_t anchor, caret;
        CaretMotion motion;
        bool extend;
        // Location and length in bytes; the length is 0 when only a caret is left.
        TextRange expected;
    };
    // Up from 23 has the emoji and x before it, so column 2, and two characters into the line
    // above (w and €) is 14; keeping the 5 bytes instead would give 15.
    const std::vector<Case> cases{
        {"right over a two-byte letter", 1, 1, CaretMotion::Right, false, {3, 0}},
        {"left over it", 3, 3, CaretMotion::Left, false, {1, 0}},
        {"left at the start stays", 0, 0, CaretMotion::Left, false, {0, 0}},
        {"right at the end stays", text.size(), text.size(), CaretMotion::Right, false, {text.size(), 0}},
        {"down keeps the column, clamped to a shorter line", 5, 5, CaretMotion::Down, false, {9, 0}},
        {"down again counts characters, not bytes", 9, 9, CaretMotion::Down, false, {14, 0}},
        {"up from the first line goes to the start", 3, 3, CaretMotion::Up, false, {0, 0}},
        {"up after an emoji counts characters, not bytes", 23, 23, CaretMotion::Up, false, {14, 0}},
        {"down from the last line goes to the end", 22, 22, CaretMotion::Down, false, {text.size(), 0}},
        {"line start and end", 8, 8, CaretMotion::LineStart, false, {7, 0}},
        {"line end", 7, 7, CaretMotion::LineEnd, false, {9, 0}},
        {"shift extends from the anchor", 3, 3, CaretMotion::LineEnd, true, {3, 3}},
        {"shift left before the anchor", 3, 3, CaretMotion::Left, true, {1, 2}},
        {"left collapses a selection to its start", 1, 6, CaretMotion::Left, false, {1, 0}},
        {"right collapses it to its end", 6, 1, CaretMotion::Right, false, {6, 0}},
        {"a caret inside a character is put back on its start", 2, 2, CaretMotion::Right, false, {3, 0}},
    };
    for (const auto& c : cases) {
        TextSelection s;
        s.anchor = c.anchor;
        s.caret = c.caret;
        s.move(text, c.motion, c.extend);
        EXPECT_EQ(s.range(), c.expected)
            << c.name << ": got {" << s.range().location << ", " << s.range().length << "}";
    }
}

// deletion() only reports the range to remove, so the text stays constant and one string serves
// all cases.
TEST(TextSelectionTest, DeleteKeysRemoveTheSelectionOrOneWholeCharacter) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"; // "aé€": bytes 0, 1-2, 3-5
    constexpr auto back = DeleteDirection::Backward, forward = DeleteDirection::Forward;
    struct Case {
        const char* name;
        std::size_t anchor, caret;
        DeleteDirection direction;
        TextRange expected;
    };
    // Both ends of a selection are put on character starts before it is measured: in the case from
    // 5 to 1, offset 5 lies inside the last character and goes back to 3, which gives {1, 2} and
    // not {1, 4}.
    const std::vector<Case> cases{
        {"Backspace takes the three-byte character before the end", 6, 6, back, {3, 3}},
        {"Delete takes the two-byte character after the caret", 1, 1, forward, {1, 2}},
        {"Backspace at the start removes nothing", 0, 0, back, {0, 0}},
        {"Delete at the end removes nothing", 6, 6, forward, {6, 0}},
        {"a selection goes whole, whichever key", 5, 1, back, {1, 2}},
        {"a selection goes whole with Delete too", 1, 6, forward, {1, 5}},
        {"a caret past the end is put back first", 40, 40, back, {3, 3}},
        {"a caret inside a character is put on its start", 2, 2, forward, {1, 2}},
    };
    for (const auto& c : cases) {
        TextSelection s;
        s.anchor = c.anchor;
        s.caret = c.caret;
        const TextRange r = s.deletion(text, c.direction);
        EXPECT_EQ(r, c.expected) << c.name << ": got {" << r.location << ", " << r.length << "}";
    }
}

} // namespace
