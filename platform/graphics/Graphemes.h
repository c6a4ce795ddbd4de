#pragma once
// User-perceived characters (grapheme clusters) of UTF-8 text, by the text engine's own
// boundaries: an emoji family or a letter with combining marks is one.

#include <cstddef>
#include <string>

namespace platform::graphics {

class Graphemes {
public:
    static std::size_t count(const std::string& text);
    // The first `n` graphemes of `text` (all of it when it has no more).
    static std::string prefix(const std::string& text, std::size_t n);
};

} // namespace platform::graphics
