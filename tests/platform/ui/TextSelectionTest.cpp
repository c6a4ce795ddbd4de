// The caret moves a whole character or line at a time on UTF-8 text, Shift extends the
// selection from its anchor, and a plain Left/Right collapses a selection to that side.

#include "platform/ui/TextSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ui::CaretMotion;
using platform::ui::TextRange;
using platform::ui::TextSelection;

TEST(TextSelectionTest, MovesByCharacterAndLine) {
    const std::string text = "h\xC3\xA9llo\nab\nw\xE2\x82\xACrld"; // "héllo\nab\nw€rld"
    struct Case {
        const char* name;
        std::size_t anchor, caret;
        CaretMotion motion;
        bool extend;
        TextRange expected;
    };
    const std::vector<Case> cases{
        {"right over a two-byte letter", 1, 1, CaretMotion::Right, false, {3, 0}},
        {"left over it", 3, 3, CaretMotion::Left, false, {1, 0}},
        {"left at the start stays", 0, 0, CaretMotion::Left, false, {0, 0}},
        {"right at the end stays", text.size(), text.size(), CaretMotion::Right, false, {text.size(), 0}},
        {"down keeps the column, clamped to a shorter line", 5, 5, CaretMotion::Down, false, {9, 0}},
        {"down again counts characters, not bytes", 9, 9, CaretMotion::Down, false, {14, 0}},
        {"up from the first line goes to the start", 3, 3, CaretMotion::Up, false, {0, 0}},
        {"down from the last line goes to the end", 11, 11, CaretMotion::Down, false, {text.size(), 0}},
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

} // namespace
