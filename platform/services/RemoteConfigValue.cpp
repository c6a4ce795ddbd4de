/*
 * Converts one stored value to the type the caller asks for. stringValue is the common ground: the
 * other conversions use the stored value directly where its type fits and otherwise work from that
 * text. Conversions do not report errors; unusable input gives 0, false, or nullopt for JSON.
 */
#include "platform/services/RemoteConfigValue.h"

#include "platform/foundation/Json.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform::services {

using namespace platform::foundation;

std::string RemoteConfigValue::stringValue() const {
    switch (m_value.type()) {
    case Value::Type::String:
        return *m_value.asString();
    case Value::Type::Bool:
        return m_value.toBool() ? "true" : "false";
    case Value::Type::Integer:
    case Value::Type::Real:
        return m_value.toString();
    case Value::Type::Data:
        return std::string(m_value.asData()->begin(), m_value.asData()->end());
    case Value::Type::Array:
    case Value::Type::Dictionary:
        // Containers become JSON text, so dataValue gives the bytes of that text for them.
        return Json::serialize(m_value);
    default:
        return "";
    }
}

double RemoteConfigValue::numberValue() const {
    if (m_value.isNumber()) return m_value.toDouble();
    auto text = stringValue();
    if (text.empty()) return 0;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // strtod accepts a numeric prefix, so "12abc" gives 12; "abc" moves nothing and gives 0.
    return end == text.c_str() ? 0 : d;
}

std::int64_t RemoteConfigValue::integerValue() const {
    // Integers skip the double, which cannot hold every whole number above 2^53. Other values are
    // cut toward zero: "3.9" gives 3.
    if (m_value.isInteger() || m_value.isBool()) return m_value.toInt();
    return static_cast<std::int64_t>(numberValue());
}

bool RemoteConfigValue::boolValue() const {
    if (m_value.isNumber()) return m_value.toDouble() != 0;
    auto text = stringValue();
    // The unsigned char parameter matters, since tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // Text must match a listed word exactly, without trimming: the number 2 is true, but the texts
    // "2" and " true" are false.
    return text == "1" || text == "true" || text == "t" || text == "yes" || text == "y" || text == "on";
}

Data RemoteConfigValue::dataValue() const {
    if (auto d = m_value.asData()) return *d;
    auto text = stringValue();
    return Data(text.begin(), text.end());
}

std::optional<Value> RemoteConfigValue::jsonValue() const {
    if (m_value.isArray() || m_value.isDictionary()) return m_value;
    return Json::parse(stringValue());
}

} // namespace platform::services
