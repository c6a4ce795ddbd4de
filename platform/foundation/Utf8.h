#pragma once
// UTF-8 for the readers that decode text themselves (JSON documents, binary property lists).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::foundation::utf8 {

// Appends the code point (at most U+10FFFF) as UTF-8.
inline void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte count a lead byte announces, or 0 for a byte no character starts with.
inline std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the character starting at `s` (of which `n` bytes are there) when it is one
// well-formed multi-byte character, else 0: no overlong forms, no surrogates, nothing past
// U+10FFFF.
inline std::size_t wellFormed(const unsigned char* s, std::size_t n) {
    auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    const unsigned char c = s[0];
    const std::size_t length = sequenceLength(c);
    if (length == 0 || n < length) return 0;
    if (length == 2) return in(s[1], 0x80, 0xBF) ? 2 : 0;
    const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (!in(s[1], lo, hi) || !in(s[2], 0x80, 0xBF)) return 0;
    return length == 3 || in(s[3], 0x80, 0xBF) ? length : 0;
}

} // namespace platform::foundation::utf8
