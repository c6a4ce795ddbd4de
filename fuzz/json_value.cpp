// JSON from the bundle, the realtime database, the offline caches and server answers.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/JsonNodes.h"

using platform::foundation::Json;
using platform::foundation::JsonNodes;

TINTORA_FUZZ_TARGET(json_value) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = Json::parse(text, &error);
    fuzzing::require(value.has_value() || !error.empty(), "refused JSON gives a reason");
    if (!value) return 0;
    // Serialised and read again, the value survives; the tagged form too.
    auto again = Json::parse(Json::serialize(*value), &error);
    fuzzing::require(again.has_value(), "serialised JSON reads back");
    auto tagged =
        JsonNodes::fromJson(JsonNodes::toJson(*value, Json::Form::Tagged), Json::Form::Tagged, &error);
    fuzzing::require(tagged.has_value(), "the tagged form reads back");
    return 0;
}
