#pragma once
// Typed reads of one key of a definition dictionary, shared by the style readers: a missing
// key gives nullopt quietly, a key of the wrong type gives nullopt and a log line naming the
// key (never its value).

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tintora::style_reading {

std::optional<std::string> text(const platform::foundation::Value& dict, const char* key);
std::optional<double> number(const platform::foundation::Value& dict, const char* key);
std::optional<std::int64_t> integer(const platform::foundation::Value& dict, const char* key);
std::optional<bool> flag(const platform::foundation::Value& dict, const char* key);
std::optional<std::vector<std::string>> texts(const platform::foundation::Value& dict, const char* key);
std::optional<std::vector<double>> numbers(const platform::foundation::Value& dict, const char* key);
std::optional<std::vector<std::int64_t>> integers(const platform::foundation::Value& dict, const char* key);

} // namespace tintora::style_reading
