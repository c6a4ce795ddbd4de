#pragma once
// Standard base64 (RFC 4648, with padding) for data carried inside text formats.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class Base64 {
public:
    static std::string encode(const Data& data);
    // Accepts padded or unpadded input; ASCII whitespace is skipped. Any other stray
    // character, or a length that cannot be base64, gives nullopt.
    static std::optional<Data> decode(std::string_view text);
};

} // namespace platform::foundation
