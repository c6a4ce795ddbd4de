/*
 * Cuts text at the boundaries Pango's cursor positions give. Counting and cutting share one table
 * of byte offsets that ends with the text's length, so n graphemes make n + 1 entries.
 */
#include "platform/graphics/Graphemes.h"

#include <pango/pango.h>

#include <vector>

namespace platform::graphics {

namespace {

// Byte offsets where each grapheme starts, and the text's length at the end.
std::vector<std::size_t> graphemeStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    // Pango needs valid UTF-8, so in invalid text each byte counts as one grapheme: three bad
    // bytes give 0, 1, 2, 3.
    if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        for (std::size_t i = 0; i <= text.size(); ++i)
            starts.push_back(i);
        return starts;
    }
    const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
    std::vector<PangoLogAttr> attrs(std::size_t(chars) + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, nullptr, attrs.data(), int(attrs.size()));
    const char* p = text.data();
    for (glong i = 0; i <= chars; ++i) {
        // The end is recorded whatever its attribute says, so the last grapheme has a closing
        // offset too.
        if (attrs[std::size_t(i)].is_cursor_position || i == chars)
            starts.push_back(std::size_t(p - text.data()));
        if (i < chars) p = g_utf8_next_char(p);
    }
    return starts;
}

} // namespace

std::size_t Graphemes::count(const std::string& text) {
    if (text.empty()) return 0;
    return graphemeStarts(text).size() - 1;
}

std::string Graphemes::prefix(const std::string& text, std::size_t n) {
    const auto starts = graphemeStarts(text);
    if (starts.size() <= n + 1) return text;
    return text.substr(0, starts[n]);
}

} // namespace platform::graphics
