#pragma once
// Random (version 4) UUIDs in the canonical upper-case 36-character form,
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class UUID {
public:
    // A new random UUID.
    UUID();
    // Accepts the 8-4-4-4-12 hexadecimal form in either case; anything else is nullopt.
    static std::optional<UUID> fromString(std::string_view text);
    static bool isValid(std::string_view text) { return fromString(text).has_value(); }
    // Shorthand for UUID().string().
    static std::string uuidString();

    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;

private:
    explicit UUID(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace platform::foundation
