/*
 * Parses a colour by hand, skipping leading whitespace and one 0x prefix and stopping at the first
 * character that is not a hexadecimal digit.
 */
#include "mediapicker/PickerColorCategory.h"

#include <cctype>
#include <cstdint>

namespace mediapicker {

platform::graphics::Color PickerColorCategory::colorWithHexaValue(const std::string& hex, double alpha) {
    std::uint64_t v = 0;
    std::size_t i = 0;
    while (i < hex.size() && std::isspace(static_cast<unsigned char>(hex[i])))
        ++i;
    if (i + 1 < hex.size() && hex[i] == '0' && (hex[i + 1] == 'x' || hex[i + 1] == 'X')) i += 2;
    for (; i < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
        v = (v << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Only the last eight digits count in a longer text.
        v &= 0xFFFFFFFFULL;
    }
    // "FC6767" gives 252, 103 and 103 over 255. Bits above the lowest 24 are ignored; opacity
    // comes from `alpha`.
    return platform::graphics::Color(((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0,
                                     alpha);
}

} // namespace mediapicker
