/*
 * Reads, compares and describes a variant that holds one of ten kinds. The code branches on
 * type(), which is the variant's index cast to Type, so the enum and the variant's alternatives
 * must stay in the same order. The lenient readers turn numbers and strings into each other and
 * give a zero value for other kinds. Lookups by key fall back to a shared null, and describe()
 * builds its text by recursion.
 */
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace platform::foundation {

// One null serves every failed lookup, so operator[] can return a reference that stays valid after
// the call.
const Value& Value::null() {
    static const Value n;
    return n;
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v);
    case Type::Integer:
        return std::get<std::int64_t>(m_v) != 0;
    case Type::Real:
        return std::get<double>(m_v) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(m_v);
        // The match is exact, so "True" is not on the list. Other text counts by its leading whole
        // number: "2" is true, "0", "no" and "0.5" are false.
        if (s == "true" || s == "TRUE" || s == "YES" || s == "yes" || s == "Y" || s == "y") return true;
        return std::strtoll(s.c_str(), nullptr, 10) != 0;
    }
    default:
        return false;
    }
}

std::int64_t Value::toInt() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_v);
    case Type::Real: {
        // Casting NaN or an out-of-range double is undefined; clamp instead.
        double d = std::get<double>(m_v);
        if (std::isnan(d)) return 0;
        // This literal rounds to 2^63, the first double too large for the type, hence >= rather
        // than >. Values in range lose their fraction: -2.7 gives -2.
        if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
        if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    case Type::String:
        // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0. Numbers
        // out of range clamp to the nearest limit.
        return std::strtoll(std::get<std::string>(m_v).c_str(), nullptr, 10);
    default:
        return 0;
    }
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Type::Real:
        return std::get<double>(m_v);
    case Type::String:
        return std::strtod(std::get<std::string>(m_v).c_str(), nullptr);
    default:
        return 0.0;
    }
}

std::string Value::toString() const {
    switch (type()) {
    case Type::String:
        return std::get<std::string>(m_v);
    case Type::Bool:
        return std::get<bool>(m_v) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_v));
    case Type::Real: {
        // Shortest text that reads back to the same double; plain digits in the everyday
        // range ("1700000000", "0.25"), exponent form only for very large or small numbers.
        double d = std::get<double>(m_v);
        // Both forms need far fewer than 400 characters, so to_chars cannot run out of room and
        // its error code is not checked.
        char buf[400];
        double a = std::fabs(d);
        // 1e15 prints as "1000000000000000" and 1e16 as "1e+16". NaN and infinity take the other
        // branch and print as "nan" and "inf".
        bool plain = std::isfinite(d) && (a == 0 || (a >= 1e-5 && a < 1e16));
        auto r = plain ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    default:
        return {};
    }
}

const Value& Value::operator[](const std::string& key) const {
    if (auto d = asDictionary()) {
        auto it = d->find(key);
        if (it != d->end()) return it->second;
    }
    return null();
}

Value& Value::operator[](const std::string& key) {
    // Lets chained writes build their levels: on a null root, root["a"]["b"] = 1 creates both
    // dictionaries.
    if (isNull()) m_v = Dictionary{};
    if (auto d = asDictionary()) return (*d)[key];
    // A value of another kind has no members, so the caller gets a scratch value and whatever it
    // writes there is dropped: an integer 5 stays 5. The scratch is per thread and cleared at each
    // use, so do not keep the reference.
    static thread_local Value sink;
    sink = Value();
    return sink;
}

bool Value::contains(const std::string& key) const {
    auto d = asDictionary();
    // A key stored with a null value counts as present, which operator[] alone cannot tell from a
    // missing key.
    return d && d->count(key) != 0;
}

std::size_t Value::size() const {
    if (auto a = asArray()) return a->size();
    if (auto d = asDictionary()) return d->size();
    return 0;
}

bool Value::operator==(const Value& other) const {
    if (type() != other.type()) {
        // 1 == 1.0, as numbers compare on the platform.
        if (isNumber() && other.isNumber() && !isBool() && !other.isBool())
            return toDouble() == other.toDouble();
        return false;
    }
    switch (type()) {
    case Type::Null:
        return true;
    case Type::Bool:
        return std::get<bool>(m_v) == std::get<bool>(other.m_v);
    case Type::Integer:
        return std::get<std::int64_t>(m_v) == std::get<std::int64_t>(other.m_v);
    case Type::Real:
        // NaN differs from itself, so an array holding one does not equal its own copy.
        return std::get<double>(m_v) == std::get<double>(other.m_v);
    case Type::String:
        return std::get<std::string>(m_v) == std::get<std::string>(other.m_v);
    case Type::Data:
        return std::get<Data>(m_v) == std::get<Data>(other.m_v);
    case Type::Date:
        return std::get<Date>(m_v) == std::get<Date>(other.m_v);
    case Type::Array:
        return std::get<Array>(m_v) == std::get<Array>(other.m_v);
    case Type::Dictionary:
        return std::get<Dictionary>(m_v) == std::get<Dictionary>(other.m_v);
    case Type::Object:
        return false; // identity is not comparable through std::any
    }
    return false;
}

namespace {
// Appends to one shared string, calling itself for nested values. Strings and keys are quoted but
// not escaped, so the text is for reading and not for parsing back.
void describeInto(const Value& v, std::string& out) {
    switch (v.type()) {
    case Value::Type::Null:
        out += "null";
        break;
    case Value::Type::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case Value::Type::Integer:
        out += v.toString();
        break;
    case Value::Type::Real: {
        auto s = v.toString();
        // Marks a whole real as real: 3.0 prints as "3.0", while the integer 3 prints as "3". The
        // "e" and "n" leave exponent forms, "nan" and "inf" alone.
        if (s.find_first_of(".en") == std::string::npos) s += ".0";
        out += s;
        break;
    }
    case Value::Type::String:
        out += '"' + *v.asString() + '"';
        break;
    case Value::Type::Data:
        out += "<data " + std::to_string(v.asData()->size()) + " bytes>";
        break;
    case Value::Type::Date:
        // Wrapping the seconds in a Value reuses the number format of toString().
        out += "<date " + Value(v.asDate()->secondsSince1970).toString() + ">";
        break;
    case Value::Type::Object:
        out += "<object>";
        break;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const auto& e : *v.asArray()) {
            if (!first) out += ", ";
            first = false;
            describeInto(e, out);
        }
        out += ']';
        break;
    }
    case Value::Type::Dictionary: {
        out += '{';
        bool first = true;
        // The map is sorted by key, so insertion order does not affect the text.
        for (const auto& [k, e] : *v.asDictionary()) {
            if (!first) out += ", ";
            first = false;
            out += '"' + k + "\": ";
            describeInto(e, out);
        }
        out += '}';
        break;
    }
    }
}
} // namespace

std::string describe(const Value& value) {
    std::string out;
    describeInto(value, out);
    return out;
}

// Has to stay in Value's namespace, because GoogleTest finds it through argument-dependent lookup.
void PrintTo(const Value& value, std::ostream* os) {
    *os << describe(value);
}

} // namespace platform::foundation
