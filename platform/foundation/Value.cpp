#include "platform/foundation/Value.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace platform::foundation {

const Value& Value::null() {
    static const Value n;
    return n;
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Integer: return std::get<std::int64_t>(m_v) != 0;
    case Type::Real: return std::get<double>(m_v) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(m_v);
        if (s == "true" || s == "TRUE" || s == "YES" || s == "yes" || s == "Y" || s == "y") return true;
        return std::strtoll(s.c_str(), nullptr, 10) != 0;
    }
    default: return false;
    }
}

std::int64_t Value::toInt() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(m_v);
    case Type::Real: return static_cast<std::int64_t>(std::get<double>(m_v));
    case Type::String: return std::strtoll(std::get<std::string>(m_v).c_str(), nullptr, 10);
    default: return 0;
    }
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(m_v));
    case Type::Real: return std::get<double>(m_v);
    case Type::String: return std::strtod(std::get<std::string>(m_v).c_str(), nullptr);
    default: return 0.0;
    }
}

std::string Value::toString() const {
    switch (type()) {
    case Type::String: return std::get<std::string>(m_v);
    case Type::Bool: return std::get<bool>(m_v) ? "1" : "0";
    case Type::Integer: return std::to_string(std::get<std::int64_t>(m_v));
    case Type::Real: {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<double>(m_v));
        return std::string(buf, r.ptr);
    }
    default: return {};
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
    if (isNull()) m_v = Dictionary{};
    if (auto d = asDictionary()) return (*d)[key];
    static thread_local Value sink;
    sink = Value();
    return sink;
}

bool Value::contains(const std::string& key) const {
    auto d = asDictionary();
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
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(m_v) == std::get<bool>(other.m_v);
    case Type::Integer: return std::get<std::int64_t>(m_v) == std::get<std::int64_t>(other.m_v);
    case Type::Real: return std::get<double>(m_v) == std::get<double>(other.m_v);
    case Type::String: return std::get<std::string>(m_v) == std::get<std::string>(other.m_v);
    case Type::Data: return std::get<Data>(m_v) == std::get<Data>(other.m_v);
    case Type::Date: return std::get<Date>(m_v) == std::get<Date>(other.m_v);
    case Type::Array: return std::get<Array>(m_v) == std::get<Array>(other.m_v);
    case Type::Dictionary: return std::get<Dictionary>(m_v) == std::get<Dictionary>(other.m_v);
    case Type::Object: return false; // identity is not comparable through std::any
    }
    return false;
}

} // namespace platform::foundation
