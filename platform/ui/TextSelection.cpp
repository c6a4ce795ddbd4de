/*
 * Works out where a caret or selection goes in UTF-8 text, and which bytes a delete key covers.
 * The text is passed in on each call and not kept, so offsets may be stale after an edit; move,
 * select and deletion therefore clamp them first. All stepping rests on recognising continuation
 * bytes, which makes a character one code point. Vertical moves count characters rather than
 * pixels.
 */
#include "platform/ui/TextSelection.h"

#include <algorithm>

namespace platform::ui {

namespace {

bool isContinuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits tell them from the
    // first byte of a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t lineStart(const std::string& text, std::size_t at) {
    if (at == 0) return 0;
    // The search begins one byte before `at`, so a caret sitting just in front of a newline still
    // belongs to the line which that newline ends.
    const auto nl = text.rfind('\n', at - 1);
    return nl == std::string::npos ? 0 : nl + 1;
}

std::size_t lineEnd(const std::string& text, std::size_t at) {
    const auto nl = text.find('\n', at);
    return nl == std::string::npos ? text.size() : nl;
}

// The characters from `from` to `to` on one line.
std::size_t charactersBetween(const std::string& text, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i)
        n += !isContinuation(text[i]);
    return n;
}

// `column` characters into the line starting at `start`, or its end.
std::size_t atColumn(const std::string& text, std::size_t start, std::size_t column) {
    const std::size_t end = lineEnd(text, start);
    std::size_t at = start;
    // Stops at the line's end, so a column beyond a shorter line lands before its newline.
    for (; column > 0 && at < end; --column)
        at += TextSelection::characterAfter(text, at);
    return at;
}

} // namespace

TextRange TextSelection::range() const {
    const std::size_t from = std::min(anchor, caret);
    return {from, std::max(anchor, caret) - from};
}

void TextSelection::selectAll(const std::string& text) {
    anchor = 0;
    caret = text.size();
}

std::size_t TextSelection::characterBefore(const std::string& text, std::size_t at) {
    if (at == 0 || at > text.size()) return 0;
    std::size_t start = at - 1;
    // Steps back over continuation bytes to the lead byte. For "é" (two bytes) and `at` 2, start
    // goes from 1 to 0 and the result is 2.
    while (start > 0 && isContinuation(text[start]))
        --start;
    return at - start;
}

std::size_t TextSelection::characterAfter(const std::string& text, std::size_t at) {
    if (at >= text.size()) return 0;
    std::size_t end = at + 1;
    while (end < text.size() && isContinuation(text[end]))
        ++end;
    return end - at;
}

void TextSelection::clampTo(const std::string& text) {
    auto clamp = [&](std::size_t p) {
        p = std::min(p, text.size());
        // An offset inside a character moves back to its first byte; the end of the text is a
        // valid position and stays.
        while (p > 0 && p < text.size() && isContinuation(text[p]))
            --p;
        return p;
    };
    anchor = clamp(anchor);
    caret = clamp(caret);
}

void TextSelection::select(const std::string& text, TextRange r) {
    anchor = r.location;
    caret = r.location + r.length;
    clampTo(text);
}

std::string TextSelection::selectedText(const std::string& text) const {
    const TextRange r = range();
    return r.location < text.size() ? text.substr(r.location, r.length) : std::string();
}

TextRange TextSelection::deletion(const std::string& text, DeleteDirection direction) {
    clampTo(text);
    if (!isEmpty()) return range();
    if (direction == DeleteDirection::Forward) return {caret, characterAfter(text, caret)};
    const std::size_t n = characterBefore(text, caret);
    return {caret - n, n};
}

void TextSelection::move(const std::string& text, CaretMotion motion, bool extend) {
    clampTo(text);
    // With a selection, a plain Left or Right just drops it at that side without stepping a
    // character further. The other motions start from the caret, even when it is the left end.
    if (!extend && !isEmpty() && (motion == CaretMotion::Left || motion == CaretMotion::Right)) {
        const TextRange r = range();
        collapseTo(motion == CaretMotion::Left ? r.location : r.location + r.length);
        return;
    }
    std::size_t at = caret;
    switch (motion) {
    case CaretMotion::Left:
        at -= characterBefore(text, at);
        break;
    case CaretMotion::Right:
        at += characterAfter(text, at);
        break;
    case CaretMotion::LineStart:
        at = lineStart(text, at);
        break;
    case CaretMotion::LineEnd:
        at = lineEnd(text, at);
        break;
    case CaretMotion::Up: {
        const std::size_t start = lineStart(text, at);
        // On the first line there is nothing above, so Up goes to the start of the text.
        if (start == 0) {
            at = 0;
            break;
        }
        // start - 1 is the newline ending the line above. In "abcd\nef" with the caret at 7, start
        // is 5 and the column 2, so the caret lands at 2.
        at = atColumn(text, lineStart(text, start - 1), charactersBetween(text, start, at));
        break;
    }
    case CaretMotion::Down: {
        const std::size_t start = lineStart(text, at), end = lineEnd(text, at);
        // On the last line Down goes to the end of the text. Otherwise `end` is a newline, and the
        // next line starts right after it.
        if (end == text.size()) {
            at = end;
            break;
        }
        at = atColumn(text, end + 1, charactersBetween(text, start, at));
        break;
    }
    case CaretMotion::Start:
        at = 0;
        break;
    case CaretMotion::End:
        at = text.size();
        break;
    }
    caret = at;
    if (!extend) anchor = at;
}

} // namespace platform::ui
