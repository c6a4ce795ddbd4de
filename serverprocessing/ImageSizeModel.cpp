/*
 * Parses a size text strictly: one stray character, a space included, rejects the whole text.
 */
#include "serverprocessing/ImageSizeModel.h"

#include <cctype>

namespace tintora {

std::optional<int> ImageSizeModel::parseDimension(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if ((*text)[0] == '+' || (*text)[0] == '-') {
        negative = (*text)[0] == '-';
        i = 1;
    }
    if (i >= text->size()) return std::nullopt;
    long long value = 0;
    for (; i < text->size(); ++i) {
        const unsigned char c = static_cast<unsigned char>((*text)[i]);
        if (!std::isdigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value never exceeds 10,000,009 and cannot overflow, however
        // long the text is. "1000000" passes, "1000001" does not.
        if (value > 1'000'000) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace tintora
