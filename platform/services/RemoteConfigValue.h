#pragma once
// One remote-configuration value with the place it came from: the activated service
// values (Remote), the packaged defaults (Default), or neither (Static: empty, reads as
// false / 0 / "").

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform::services {

enum class RemoteConfigSource { Remote, Default, Static };

class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(foundation::Value value, RemoteConfigSource source)
        : m_value(std::move(value)), m_source(source) {}

    RemoteConfigSource source() const { return m_source; }
    const foundation::Value& rawValue() const { return m_value; }

    // Text of the value: strings as they are, numbers formatted, booleans "true"/"false",
    // data as its bytes, anything else (and Static) "".
    std::string stringValue() const;
    // Numbers as they are, numeric text parsed, true 1; anything else 0.
    double numberValue() const;
    std::int64_t integerValue() const;
    // true for true, non-zero numbers and the texts "1", "true", "t", "yes", "y", "on"
    // (any case).
    bool boolValue() const;
    foundation::Data dataValue() const;
    // The text parsed as JSON; nullopt when it is not JSON.
    std::optional<foundation::Value> jsonValue() const;

private:
    foundation::Value m_value;
    RemoteConfigSource m_source = RemoteConfigSource::Static;
};

} // namespace platform::services
