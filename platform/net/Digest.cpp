/*
 * Computes SHA-256 through OpenSSL's one-shot call and renders the 32 bytes as 64 hexadecimal
 * characters.
 */
#include "platform/net/Digest.h"

#include <openssl/evp.h>

namespace platform::net {

std::array<std::uint8_t, 32> Digest::sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> out{};
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr);
    return out;
}

std::string Digest::sha256Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (auto b : sha256(bytes)) {
        // The high four bits come first: byte 0xAF gives 10 and 15, so "af".
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

} // namespace platform::net
