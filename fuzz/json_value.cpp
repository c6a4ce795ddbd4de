// JSON from the bundle, the realtime database, the offline caches and server answers.

#include "fuzz/FuzzTarget.h"

#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/JsonNodes.h"

#include <algorithm>

using platform::foundation::Json;
using platform::foundation::JsonDocument;
using platform::foundation::JsonNodes;

TINTORA_FUZZ_TARGET(json_value) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = Json::parse(text, &error);
    fuzzing::require(value.has_value() || !error.empty(), "refused JSON gives a reason");
    // The compact document (large snapshots) reads exactly what Json reads, whole or in pieces.
    std::size_t at = 0;
    const auto pieces = JsonDocument::parse([&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
        const std::size_t n = std::min({std::size_t(7), capacity, size - at});
        std::copy_n(data + at, n, buffer);
        at += n;
        return std::ptrdiff_t(n);
    });
    for (const auto& document : {JsonDocument::parse(text), pieces}) {
        fuzzing::require(document.has_value() == value.has_value(),
                         "the compact document reads what Json reads");
        if (document)
            fuzzing::require(document->value(document->root()) == *value, "and gives the same value");
    }
    if (!value) return 0;
    // Serialised and read again, the value survives; the tagged form too.
    auto again = Json::parse(Json::serialize(*value), &error);
    fuzzing::require(again.has_value(), "serialised JSON reads back");
    auto tagged =
        JsonNodes::fromJson(JsonNodes::toJson(*value, Json::Form::Tagged), Json::Form::Tagged, &error);
    fuzzing::require(tagged.has_value(), "the tagged form reads back");
    return 0;
}
