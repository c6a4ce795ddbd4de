/*
 * Walks a Value tree into JSON library nodes and back, one recursive step per container. The
 * tagged form wraps what JSON cannot express in a one-key object whose key starts with "$", and
 * the reader unwraps the same tags, while the plain form writes the nearest JSON and loses the
 * distinction. Both fromJson overloads run the same reader and differ only in whether it empties
 * the tree on the way. A failure stores its message in the reader, and nullopt then travels up
 * through each level.
 */
#include "platform/foundation/JsonNodes.h"

#include "platform/foundation/Base64.h"

#include <cmath>
#include <limits>

namespace platform::foundation {

using nlohmann::json;

namespace {

// Reads a node tree into a Value, with the first failure's message.
struct JsonNodeReader {
    Json::Form form;
    int maxDepth;
    std::string error;
    // Whether the tree is taken apart as it is read (its strings moved out, each node freed
    // once read), so that a large document is not held twice at its peak.
    bool consume = false;

    // Assigning null frees the node's whole subtree, so this may only follow the read of that
    // node. The const_cast relies on consume being set by the overload that takes an rvalue tree.
    void release(const json& node) {
        if (consume) const_cast<json&>(node) = nullptr;
    }

    std::optional<Value> failWith(std::string message) {
        error = std::move(message);
        return std::nullopt;
    }

    // Also reads the body of a "$dict" tag, whose keys are taken literally even when they start
    // with "$".
    std::optional<Value> dictionary(const json& node, int depth) {
        Dictionary out;
        for (const auto& [key, element] : node.items()) {
            auto v = read(element, depth + 1);
            if (!v) return std::nullopt;
            release(element);
            out.emplace(key, std::move(*v));
        }
        return Value(std::move(out));
    }

    // The root is at depth 0 and each container adds one. With maxDepth 2, [[1]] is read, since
    // the 1 is at depth 2, while [[[1]]] is refused.
    std::optional<Value> read(const json& node, int depth) {
        if (depth > maxDepth) return failWith("the document is nested too deeply");
        switch (node.type()) {
        case json::value_t::null:
            return Value();
        case json::value_t::boolean:
            return Value(node.get<bool>());
        case json::value_t::number_integer:
            return Value(node.get<std::int64_t>());
        // The library's parser gives non-negative integers this type, so ordinary counts arrive
        // here too. 9223372036854775807 stays an integer, and 9223372036854775808, one past the
        // signed range, becomes a real.
        case json::value_t::number_unsigned: {
            auto u = node.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<double>(u));
            return Value(static_cast<std::int64_t>(u));
        }
        case json::value_t::number_float:
            return Value(node.get<double>());
        case json::value_t::string:
            if (consume) return Value(std::move(const_cast<json&>(node).get_ref<std::string&>()));
            return Value(node.get<std::string>());
        case json::value_t::binary:
            return Value(Data(node.get_binary().begin(), node.get_binary().end()));
        case json::value_t::array: {
            Array out;
            out.reserve(node.size());
            for (const auto& element : node) {
                auto v = read(element, depth + 1);
                if (!v) return std::nullopt;
                release(element);
                out.push_back(std::move(*v));
            }
            return Value(std::move(out));
        }
        case json::value_t::object: {
            // Keys are sorted, so a tagged object's "$" key comes first.
            bool tagged = form == Json::Form::Tagged && !node.empty() && !node.begin().key().empty() &&
                          node.begin().key()[0] == '$';
            return tagged ? readTagged(node, depth) : dictionary(node, depth);
        }
        default:
            return failWith("the document holds an unsupported node");
        }
    }

    // A tag counts only as the sole key and with a body of the right type; anything else falls
    // through to the failures at the end. For example, {"$data": 5} is refused as an unknown
    // tagged node.
    std::optional<Value> readTagged(const json& node, int depth) {
        if (node.size() == 1) {
            const std::string& tag = node.begin().key();
            const json& body = node.begin().value();
            if (tag == "$data" && body.is_string()) {
                auto bytes = Base64::decode(body.get<std::string>());
                if (!bytes) return failWith("the document holds malformed data");
                return Value(std::move(*bytes));
            }
            if (tag == "$date" && body.is_number()) return Value(Date{body.get<double>()});
            // toJson writes null for seconds that are not finite, so an infinite date also comes
            // back as NaN.
            if (tag == "$date" && body.is_null()) return Value(Date{std::nan("")});
            if (tag == "$real" && body.is_string()) {
                auto s = body.get<std::string>();
                if (s == "nan") return Value(std::nan(""));
                if (s == "inf") return Value(std::numeric_limits<double>::infinity());
                if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
            }
            // The same depth is passed on because the wrapper is notation, not a level of the
            // value.
            if (tag == "$dict" && body.is_object()) return dictionary(body, depth);
        }
        // Separates an archived object, which only KeyedUnarchiver can build, from a tag that is
        // not known at all.
        if (node.contains("$class"))
            return failWith("the document holds an object where a value was expected");
        return failWith("the document holds an unknown tagged node");
    }
};

} // namespace

json JsonNodes::toJson(const Value& value, Json::Form form) {
    const bool tagged = form == Json::Form::Tagged;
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
        if (std::isfinite(d)) return d;
        if (!tagged) return nullptr;
        if (std::isnan(d)) return json{{"$real", "nan"}};
        return json{{"$real", d > 0 ? "inf" : "-inf"}};
    }
    case Value::Type::String:
        return *value.asString();
    case Value::Type::Data: {
        // In the plain form data is ordinary Base64 text, which fromJson reads back as a string.
        auto text = Base64::encode(*value.asData());
        if (tagged) return json{{"$data", std::move(text)}};
        return text;
    }
    case Value::Type::Date: {
        double s = value.asDate()->secondsSince1970;
        json seconds = std::isfinite(s) ? json(s) : json(nullptr);
        if (tagged) return json{{"$date", std::move(seconds)}};
        return seconds;
    }
    case Value::Type::Array: {
        json out = json::array();
        for (const auto& e : *value.asArray())
            out.push_back(toJson(e, form));
        return out;
    }
    case Value::Type::Dictionary: {
        json out = json::object();
        // One key starting with "$" is enough to wrap the dictionary, or the reader would take it
        // for a tag. {"$data": "x"} is written as {"$dict": {"$data": "x"}}. Nested dictionaries
        // decide for themselves.
        bool needsWrap = false;
        for (const auto& [k, e] : *value.asDictionary()) {
            if (!k.empty() && k[0] == '$') needsWrap = true;
            out[k] = toJson(e, form);
        }
        if (tagged && needsWrap) return json{{"$dict", std::move(out)}};
        return out;
    }
    }
    return nullptr;
}

std::optional<Value> JsonNodes::fromJson(const json& node, Json::Form form, std::string* error,
                                         int maxDepth) {
    JsonNodeReader reader{form, maxDepth, {}};
    auto v = reader.read(node, 0);
    if (!v && error) *error = reader.error;
    return v;
}

// The caller's tree is left partly emptied even when the read fails, so it must not be used again
// as the document.
std::optional<Value> JsonNodes::fromJson(json&& node, Json::Form form, std::string* error, int maxDepth) {
    JsonNodeReader reader{form, maxDepth, {}, true};
    auto v = reader.read(node, 0);
    if (!v && error) *error = reader.error;
    return v;
}

} // namespace platform::foundation
