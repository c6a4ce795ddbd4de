/*
 * Gives a text field's delegate a set of optional hooks: the questions answer true and the
 * notifications do nothing unless overridden, so a delegate implements just what it needs.
 */
#pragma once
// What a text field asks and tells its delegate. Ranges are byte ranges of the UTF-8 text.

#include <cstddef>
#include <string>

namespace platform::ui {

class TextField;

// Counted in bytes, not characters: in "naïve" the ï is {2, 2}. A zero length marks a position, so
// an insertion is the replacement of an empty range.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField* tf) {
        (void)tf;
        return true;
    }
    virtual void textFieldDidBeginEditing(TextField* tf) { (void)tf; }
    virtual bool textFieldShouldEndEditing(TextField* tf) {
        (void)tf;
        return true;
    }
    virtual void textFieldDidEndEditing(TextField* tf) { (void)tf; }
    virtual bool textFieldShouldChangeCharactersInRange(TextField* tf, TextRange range,
                                                        const std::string& replacement) {
        (void)tf, (void)range, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField* tf) {
        (void)tf;
        return true;
    }
    virtual bool textFieldShouldReturn(TextField* tf) {
        (void)tf;
        return true;
    }
};

} // namespace platform::ui
