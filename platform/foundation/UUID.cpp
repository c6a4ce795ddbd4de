/*
 * Makes random UUIDs and converts them to and from text. The 16 bytes are stored in the order the
 * text prints them, so fromString() and string() undo each other, apart from letter case.
 */
#include "platform/foundation/UUID.h"

#include <random>

namespace platform::foundation {

namespace {
std::mt19937_64& generator() {
    // Each thread has its own generator, so no lock is needed. It is seeded once, on the thread's
    // first use.
    thread_local std::mt19937_64 gen([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }());
    return gen;
}

int uuidHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

UUID::UUID() {
    auto& gen = generator();
    std::uint64_t a = gen(), b = gen();
    for (int i = 0; i < 8; ++i) {
        m_bytes[i] = static_cast<std::uint8_t>(a >> (i * 8));
        m_bytes[8 + i] = static_cast<std::uint8_t>(b >> (i * 8));
    }
    // Keeps the low four bits: 0xAB becomes 0x4B.
    m_bytes[6] = static_cast<std::uint8_t>((m_bytes[6] & 0x0F) | 0x40); // version 4
    // Keeps six random bits, so this byte prints with 8, 9, A or B first.
    m_bytes[8] = static_cast<std::uint8_t>((m_bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    int n = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Every group has an even length, so a pair never straddles a dash; the last pair starts
        // at 34, which keeps i + 1 in range.
        int hi = uuidHexValue(text[i]), lo = uuidHexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() {
    return UUID().string();
}

std::string UUID::string() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[m_bytes[i] >> 4];
        out += kHex[m_bytes[i] & 15];
    }
    return out;
}

} // namespace platform::foundation
