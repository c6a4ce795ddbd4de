#pragma once
// JSON documents as Values. The converter between Values and JSON nodes (JsonNodes.h, for
// the few sources that work on nodes themselves) has two forms; integers stay integers and
// reals stay reals in both.
//  - Plain (JSON files, services): JSON has no data or date, so Data is written as a
//    base64 string and Date as seconds since 1970 (a real), and non-finite reals as null;
//    those kinds do not come back.
//  - Tagged (keyed archives): every kind comes back, through tagged objects
//      {"$data": "<base64>"}  {"$date": <seconds since 1970> | null}
//      {"$real": "nan"|"inf"|"-inf"}  {"$dict": {...}} (a dictionary with a key that starts
//      with "$"). Reading refuses any other object whose first key starts with "$".

#include "platform/foundation/Value.h"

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

    // The two forms of the converter between Values and JSON nodes (JsonNodes.h).
    enum class Form { Plain, Tagged };
};

} // namespace platform::foundation
