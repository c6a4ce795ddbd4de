#pragma once
// Case mapping of UTF-8 text by the Unicode rules (an "é" becomes "É", an "ß" becomes "SS"),
// not only of its ASCII letters.

#include <string>

namespace platform::graphics {

class TextCase {
public:
    // The text in capitals; text that is not valid UTF-8 comes back with its ASCII letters
    // raised and every other byte unchanged.
    static std::string uppercased(const std::string& text);
};

} // namespace platform::graphics
