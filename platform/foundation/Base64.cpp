/*
 * Turns bytes into base64 text and back over one alphabet: the encoder indexes it as a table, the
 * decoder maps characters back by range. A refused decode gives nullopt, never the bytes gathered
 * so far.
 */
#include "platform/foundation/Base64.h"

namespace platform::foundation {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's place in kAlphabet, or -1 outside it; the ranges must agree with the table.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64::encode(const Data& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Testing i + 2 suits inputs under three bytes, where size() - 2 would wrap around.
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = data.size() - i;
    // One leftover byte fills two characters, the last four bits zero: 0x4D gives "TQ==".
    if (rest == 1) {
        std::uint32_t v = data[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Data> Base64::decode(std::string_view text) {
    Data out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0, count = 0, padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding) return std::nullopt; // data after padding
        int v = sextet(c);
        if (v < 0) return std::nullopt;
        // acc is never cleared: old bits shift out at the top, and `bits` counts the low ones
        // still unwritten.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        ++count;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // A single character past a group of four carries 6 bits, too few for a byte.
    if (count % 4 == 1 || padding > 2) return std::nullopt;
    if (padding && (count + padding) % 4 != 0) return std::nullopt;
    return out;
}

} // namespace platform::foundation
