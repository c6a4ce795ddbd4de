#include "platform/foundation/Json.h"

#include "platform/foundation/Base64.h"

#include <cmath>
#include <limits>

namespace platform::foundation {

using nlohmann::json;

namespace {
std::optional<Value> convert(const json& node, int depth) {
    if (depth > Json::kMaxDepth) return std::nullopt;
    switch (node.type()) {
    case json::value_t::boolean:
        return Value(node.get<bool>());
    case json::value_t::number_integer:
        return Value(node.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        auto u = node.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Value(static_cast<double>(u));
        return Value(static_cast<std::int64_t>(u));
    }
    case json::value_t::number_float:
        return Value(node.get<double>());
    case json::value_t::string:
        return Value(node.get<std::string>());
    case json::value_t::binary:
        return Value(Data(node.get_binary().begin(), node.get_binary().end()));
    case json::value_t::array: {
        Array out;
        out.reserve(node.size());
        for (const auto& e : node) {
            auto v = convert(e, depth + 1);
            if (!v) return std::nullopt;
            out.push_back(std::move(*v));
        }
        return Value(std::move(out));
    }
    case json::value_t::object: {
        Dictionary out;
        for (const auto& [k, e] : node.items()) {
            auto v = convert(e, depth + 1);
            if (!v) return std::nullopt;
            out.emplace(k, std::move(*v));
        }
        return Value(std::move(out));
    }
    default:
        return Value();
    }
}
} // namespace

json Json::toJson(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Object:
        return nullptr;
    case Value::Type::Bool:
        return value.toBool();
    case Value::Type::Integer:
        return value.toInt();
    case Value::Type::Real: {
        double d = value.toDouble();
        if (!std::isfinite(d)) return nullptr;
        return d;
    }
    case Value::Type::String:
        return *value.asString();
    case Value::Type::Data:
        return Base64::encode(*value.asData());
    case Value::Type::Date: {
        double s = value.asDate()->secondsSince1970;
        if (!std::isfinite(s)) return nullptr;
        return s;
    }
    case Value::Type::Array: {
        json out = json::array();
        for (const auto& e : *value.asArray())
            out.push_back(toJson(e));
        return out;
    }
    case Value::Type::Dictionary: {
        json out = json::object();
        for (const auto& [k, e] : *value.asDictionary())
            out[k] = toJson(e);
        return out;
    }
    }
    return nullptr;
}

std::optional<Value> Json::fromJson(const json& node) {
    return convert(node, 0);
}

std::optional<Value> Json::parse(std::string_view text, std::string* error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    auto v = fromJson(doc);
    if (!v && error) *error = "the JSON document is nested too deeply";
    return v;
}

std::optional<Value> Json::parse(const Data& bytes, std::string* error) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::string Json::serialize(const Value& value, int indent) {
    return toJson(value).dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace platform::foundation
