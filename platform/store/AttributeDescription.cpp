/*
 * Converts attribute values between what callers set, what the database column holds and what
 * readers get, with the attribute's kind choosing the rule. storedValue validates and normalises
 * on the way in, and readValue supplies defaults and conversions on the way out. compareStored
 * works on the stored form, not on what readValue returns. A description is not changed by any of
 * these calls.
 */
#include "platform/store/AttributeDescription.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::store {

using foundation::Value;

// The names appear in storedValue's error messages. A value outside the enumeration falls out of
// the switch and gives "?".
const char* AttributeDescription::typeName(AttributeType type) {
    switch (type) {
    case AttributeType::String:
        return "string";
    case AttributeType::Integer16:
        return "integer16";
    case AttributeType::Integer32:
        return "integer32";
    case AttributeType::Integer64:
        return "integer64";
    case AttributeType::Float:
        return "float";
    case AttributeType::Double:
        return "double";
    case AttributeType::DoubleAsFloat:
        return "doubleAsFloat";
    case AttributeType::Boolean:
        return "boolean";
    case AttributeType::Date:
        return "date";
    case AttributeType::Binary:
        return "binary";
    case AttributeType::Archived:
        return "archived";
    }
    return "?";
}

// The three integer widths share one column type that can hold 64 bits, so the column does not
// enforce the narrower ranges; storedValue does.
const char* AttributeDescription::columnType(AttributeType type) {
    switch (type) {
    case AttributeType::String:
        return "TEXT";
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        return "INTEGER";
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::DoubleAsFloat:
    case AttributeType::Date:
        return "REAL";
    case AttributeType::Binary:
    case AttributeType::Archived:
        return "BLOB";
    }
    return "BLOB";
}

namespace {
// Lets storedValue fill in the optional message and fail in a single return statement.
std::optional<Value> reject(std::string* error, const std::string& message) {
    if (error) *error = message;
    return std::nullopt;
}

// The finite and range tests come before the cast because converting a double that does not fit is
// undefined behaviour. The lower bound itself, -2^63, is accepted. Text and other kinds give
// nullopt.
std::optional<std::int64_t> integerFrom(const Value& v) {
    if (v.isBool() || v.isInteger()) return v.toInt();
    if (v.isReal()) {
        double d = v.toDouble();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d); // truncates toward zero, as integer attributes do
    }
    return std::nullopt;
}
} // namespace

std::optional<Value> AttributeDescription::storedValue(const Value& value, std::string* error) const {
    // Tested before the kind checks so that clearing an attribute works for every kind.
    if (value.isNull()) return Value();
    const std::string what = "attribute \"" + m_name + "\" (" + typeName(m_type) + ")";
    switch (m_type) {
    case AttributeType::String:
        if (!value.isString()) return reject(error, what + " takes text");
        return value;
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: {
        auto i = integerFrom(value);
        if (!i) return reject(error, what + " takes a number that fits a 64-bit integer");
        std::int64_t lo = std::numeric_limits<std::int64_t>::min(),
                     hi = std::numeric_limits<std::int64_t>::max();
        if (m_type == AttributeType::Integer16) lo = INT16_MIN, hi = INT16_MAX;
        if (m_type == AttributeType::Integer32) lo = INT32_MIN, hi = INT32_MAX;
        // The range is checked after truncation: for Integer16, 32767.9 becomes 32767 and is
        // accepted, while 32768 is refused.
        if (*i < lo || *i > hi) return reject(error, what + " cannot hold " + std::to_string(*i));
        return Value(*i);
    }
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::DoubleAsFloat: {
        if (!value.isNumber()) return reject(error, what + " takes a number");
        double d = value.toDouble();
        // SQLite turns NaN into NULL, so it would silently come back as unset.
        if (std::isnan(d)) return reject(error, what + " cannot hold NaN");
        // DoubleAsFloat is left unnarrowed here, so two of its values can read back equal and
        // still differ in compareStored.
        if (m_type == AttributeType::Float) d = static_cast<double>(static_cast<float>(d));
        return Value(d);
    }
    case AttributeType::Boolean:
        if (!value.isNumber()) return reject(error, what + " takes a boolean or a number");
        // A real is compared as a double, so 0.5 counts as true and is not first cut down to 0.
        return Value(value.isReal() ? value.toDouble() != 0.0 : value.toInt() != 0);
    case AttributeType::Date:
        if (!value.isDate()) return reject(error, what + " takes a date");
        // A NaN time would also break ordering: both less-than tests in compareStored fail, making
        // it equal to every other date.
        if (std::isnan(value.asDate()->secondsSince1970))
            return reject(error, what + " cannot hold an invalid date");
        return value;
    case AttributeType::Binary:
        if (!value.isData()) return reject(error, what + " takes data");
        return value;
    case AttributeType::Archived:
        if (value.isObject()) return reject(error, what + " cannot archive an in-memory object");
        // Null has already returned above, so an unset attribute is stored as null and not as an
        // archive of null.
        return Value(foundation::KeyedArchiver::archivedDataWithRootValue(value));
    }
    return reject(error, what + " has an unknown kind");
}

// Does no range or kind validation of its own, relying on storedValue having done it. The numeric
// and boolean cases have no null test because the Value conversions supply their defaults.
Value AttributeDescription::readValue(const Value& stored) const {
    switch (m_type) {
    case AttributeType::String:
        return stored.isNull() ? Value("") : stored;
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return Value(stored.toInt());
    case AttributeType::Float:
    case AttributeType::DoubleAsFloat:
        // Narrowing a Float again changes nothing, as storedValue already did it. For
        // DoubleAsFloat this is where precision is dropped: 0.1 reads as about 0.1000000015.
        return Value(static_cast<double>(static_cast<float>(stored.toDouble())));
    case AttributeType::Double:
        return Value(stored.toDouble());
    case AttributeType::Boolean:
        return Value(stored.toBool());
    case AttributeType::Date:
        return stored;
    case AttributeType::Binary:
        return stored.isNull() ? Value(foundation::Data()) : stored;
    case AttributeType::Archived: {
        if (!stored.isData()) return Value();
        std::string error;
        auto value = foundation::KeyedUnarchiver::unarchivedValue(*stored.asData(), &error);
        // An unreadable archive is logged and read as null, so the caller cannot tell it from an
        // unset attribute.
        if (!value) {
            foundation::log::warning("Stored archive of attribute \"" + m_name +
                                     "\" cannot be read: " + error);
            return Value();
        }
        return *value;
    }
    }
    return Value();
}

int AttributeDescription::compareStored(const Value& a, const Value& b) {
    // Two nulls are equal and a null sorts before a value. Settling this first means the
    // comparisons below see two set values.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.isString() && b.isString()) {
        // Byte order, as SQLite's default collation compares text.
        int c = a.asString()->compare(*b.asString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.isDate() && b.isDate()) return order(a.asDate()->secondsSince1970, b.asDate()->secondsSince1970);
    if (a.isData() && b.isData()) {
        const auto& x = *a.asData();
        const auto& y = *b.asData();
        size_t n = std::min(x.size(), y.size());
        // With an empty side memcmp is skipped, because data() may then be a null pointer, which
        // memcmp must not be given.
        int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        // When the shared bytes match, the shorter data sorts first: {1, 2} comes before {1, 2,
        // 3}.
        return order(x.size(), y.size());
    }
    // Integers are compared as integers because doubles lose exactness above 2^53:
    // 9007199254740992 and 9007199254740993 would come out equal.
    if ((a.isInteger() || a.isBool()) && (b.isInteger() || b.isBool())) return order(a.toInt(), b.toInt());
    return order(a.toDouble(), b.toDouble());
}

} // namespace platform::store
