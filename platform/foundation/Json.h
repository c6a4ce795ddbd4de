#pragma once
// JSON documents as Values. Integers stay integers and reals stay reals. JSON has no
// data or date: Data is written as a base64 string and Date as seconds since 1970 (a
// real), so those two do not come back with their kind; use KeyedArchiver when they must.

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class Json {
public:
    static constexpr int kMaxDepth = 512;

    // nullopt with a message (line and column when known) when `text` is not JSON, or
    // when it nests deeper than kMaxDepth.
    static std::optional<Value> parse(std::string_view text, std::string* error = nullptr);
    static std::optional<Value> parse(const Data& bytes, std::string* error = nullptr);
    // Compact by default; `indent` > 0 pretty-prints. Non-finite reals become null;
    // invalid UTF-8 is replaced.
    static std::string serialize(const Value& value, int indent = -1);

    static nlohmann::json toJson(const Value& value);
    // nullopt only when the document nests deeper than kMaxDepth.
    static std::optional<Value> fromJson(const nlohmann::json& json);
};

} // namespace platform::foundation
