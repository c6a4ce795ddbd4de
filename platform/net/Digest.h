#pragma once
// Cryptographic digests of bytes (OpenSSL behind this header).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::net {

class Digest {
public:
    static std::array<std::uint8_t, 32> sha256(std::string_view bytes);
    // Lower-case hexadecimal.
    static std::string sha256Hex(std::string_view bytes);
};

} // namespace platform::net
