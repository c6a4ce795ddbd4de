#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace platform::foundation {

using nlohmann::json;

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, KeyedUnarchiver::Factory>& registry() {
    static std::map<std::string, KeyedUnarchiver::Factory> r;
    return r;
}

// A JSON object whose keys start with "$" is one of our tagged nodes.
bool isTagged(const json& node) {
    if (!node.is_object() || node.empty()) return false;
    return node.begin().key().size() > 0 && node.begin().key()[0] == '$';
}

std::string kindOf(const json& node) {
    if (node.is_null()) return "null";
    if (node.is_boolean()) return "a boolean";
    if (node.is_number_integer()) return "an integer";
    if (node.is_number()) return "a real";
    if (node.is_string()) return "a string";
    if (node.is_array()) return "an array";
    if (node.contains("$class")) return "an object";
    if (node.contains("$data")) return "data";
    if (node.contains("$date")) return "a date";
    if (node.contains("$real")) return "a real";
    return "a dictionary";
}

struct Converter {
    std::string error;
    std::optional<Value> convert(const json& node, int depth) {
        if (depth > KeyedUnarchiver::kMaxDepth) {
            error = "the archive is nested too deeply";
            return std::nullopt;
        }
        switch (node.type()) {
        case json::value_t::null:
            return Value();
        case json::value_t::boolean:
            return Value(node.get<bool>());
        case json::value_t::number_integer:
            return Value(node.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            auto u = node.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(double(u));
            return Value(static_cast<std::int64_t>(u));
        }
        case json::value_t::number_float:
            return Value(node.get<double>());
        case json::value_t::string:
            return Value(node.get<std::string>());
        case json::value_t::array: {
            Array out;
            out.reserve(node.size());
            for (const auto& element : node) {
                auto v = convert(element, depth + 1);
                if (!v) return std::nullopt;
                out.push_back(std::move(*v));
            }
            return Value(std::move(out));
        }
        case json::value_t::object: {
            if (isTagged(node)) return tagged(node, depth);
            Dictionary out;
            for (const auto& [key, element] : node.items()) {
                auto v = convert(element, depth + 1);
                if (!v) return std::nullopt;
                out.emplace(key, std::move(*v));
            }
            return Value(std::move(out));
        }
        default:
            error = "the archive holds an unsupported node";
            return std::nullopt;
        }
    }

    std::optional<Value> tagged(const json& node, int depth) {
        if (node.size() == 1) {
            auto first = node.begin();
            const std::string& tag = first.key();
            const json& body = first.value();
            if (tag == "$data" && body.is_string()) {
                auto bytes = Base64::decode(body.get<std::string>());
                if (!bytes) {
                    error = "the archive holds malformed data";
                    return std::nullopt;
                }
                return Value(std::move(*bytes));
            }
            if (tag == "$date" && body.is_number()) return Value(Date{body.get<double>()});
            if (tag == "$date" && body.is_null()) return Value(Date{std::nan("")});
            if (tag == "$real" && body.is_string()) {
                auto s = body.get<std::string>();
                if (s == "nan") return Value(std::nan(""));
                if (s == "inf") return Value(std::numeric_limits<double>::infinity());
                if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
            }
            if (tag == "$dict" && body.is_object()) {
                Dictionary out;
                for (const auto& [key, element] : body.items()) {
                    auto v = convert(element, depth + 1);
                    if (!v) return std::nullopt;
                    out.emplace(key, std::move(*v));
                }
                return Value(std::move(out));
            }
        }
        if (node.contains("$class")) {
            error = "the archive holds an object where a value was expected";
            return std::nullopt;
        }
        error = "the archive holds an unknown tagged node";
        return std::nullopt;
    }
};

bool acceptInteger(const json& n) {
    return n.is_number_integer();
}
bool acceptNumber(const json& n) {
    return n.is_number() || (n.is_object() && n.size() == 1 && n.contains("$real"));
}
bool acceptBool(const json& n) {
    return n.is_boolean();
}
bool acceptString(const json& n) {
    return n.is_string();
}
bool acceptData(const json& n) {
    return n.is_object() && n.size() == 1 && n.contains("$data");
}
bool acceptDate(const json& n) {
    return n.is_object() && n.size() == 1 && n.contains("$date");
}

} // namespace

void KeyedUnarchiver::registerClass(const std::string& className, Factory factory) {
    std::lock_guard lock(registryMutex());
    registry()[className] = std::move(factory);
}

bool KeyedUnarchiver::isClassRegistered(const std::string& className) {
    std::lock_guard lock(registryMutex());
    return registry().count(className) != 0;
}

std::optional<json> KeyedUnarchiver::parseDocument(const Data& data, std::string* error) {
    json doc = json::parse(data.begin(), data.end(), nullptr, false);
    auto failWith = [&](const std::string& message) -> std::optional<json> {
        if (error) *error = message;
        return std::nullopt;
    };
    if (doc.is_discarded()) return failWith("the archive is not valid JSON");
    if (!doc.is_object() || doc.value("$archive", json()) != KeyedArchiver::kFormatName)
        return failWith("the data is not a keyed archive");
    auto version = doc.value("$version", json());
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        return failWith("the archive has no valid version");
    if (version.get<std::int64_t>() > KeyedArchiver::kFormatVersion)
        return failWith("the archive was written by a newer version");
    if (!doc.contains("$root")) return failWith("the archive has no root");
    return std::move(doc["$root"]);
}

std::optional<Value> KeyedUnarchiver::valueFromNode(const json& node, std::string* error) {
    Converter c;
    auto v = c.convert(node, 0);
    if (!v && error) *error = c.error;
    return v;
}

std::optional<Value> KeyedUnarchiver::unarchivedValue(const Data& data, std::string* error) {
    auto root = parseDocument(data, error);
    if (!root) return std::nullopt;
    return valueFromNode(*root, error);
}

void KeyedUnarchiver::fail(const std::string& message) {
    if (m_state->failed) return;
    m_state->failed = true;
    m_state->error = message;
}

const json* KeyedUnarchiver::field(const std::string& key) const {
    if (!m_fields || !m_fields->is_object()) return nullptr;
    auto it = m_fields->find(key);
    return it == m_fields->end() ? nullptr : &*it;
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return field(key) != nullptr;
}

const json* KeyedUnarchiver::typedField(const std::string& key, const char* kind,
                                        bool (*accept)(const json&)) {
    const json* node = field(key);
    if (!node) return nullptr;
    if (!accept(*node)) {
        fail("key \"" + key + "\" holds " + kindOf(*node) + ", expected " + kind);
        return nullptr;
    }
    return node;
}

std::int64_t KeyedUnarchiver::decodeIntForKey(const std::string& key) {
    auto node = typedField(key, "an integer", acceptInteger);
    if (!node) return 0;
    if (node->is_number_unsigned()) {
        auto u = node->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    return node->get<std::int64_t>();
}

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) {
    auto node = typedField(key, "a number", acceptNumber);
    if (!node) return 0;
    if (node->is_number()) return node->get<double>();
    auto v = valueFromNode(*node);
    return v ? v->toDouble() : 0.0;
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) {
    auto node = typedField(key, "a boolean", acceptBool);
    return node ? node->get<bool>() : false;
}

std::string KeyedUnarchiver::decodeStringForKey(const std::string& key) {
    const json* node = field(key);
    if (node && node->is_null()) return {};
    node = typedField(key, "a string", acceptString);
    return node ? node->get<std::string>() : std::string();
}

Data KeyedUnarchiver::decodeDataForKey(const std::string& key) {
    const json* node = field(key);
    if (node && node->is_null()) return {};
    node = typedField(key, "data", acceptData);
    if (!node) return {};
    std::string message;
    auto v = valueFromNode(*node, &message);
    if (!v || !v->isData()) {
        fail("key \"" + key + "\": " + message);
        return {};
    }
    return *v->asData();
}

Date KeyedUnarchiver::decodeDateForKey(const std::string& key) {
    auto node = typedField(key, "a date", acceptDate);
    if (!node) return {};
    auto v = valueFromNode(*node);
    if (!v || !v->isDate()) {
        fail("key \"" + key + "\" holds a malformed date");
        return {};
    }
    return *v->asDate();
}

Value KeyedUnarchiver::decodeValueForKey(const std::string& key) {
    const json* node = field(key);
    if (!node) return {};
    std::string message;
    Converter c;
    auto v = c.convert(*node, m_depth + 1);
    if (!v) {
        fail("key \"" + key + "\": " + c.error);
        return {};
    }
    return *v;
}

std::shared_ptr<Coding> KeyedUnarchiver::objectFromNode(const json& node, int depth) {
    if (depth > kMaxDepth) {
        fail("the archive is nested too deeply");
        return nullptr;
    }
    if (!node.is_object() || !node.contains("$class")) {
        fail("expected an object, found " + kindOf(node));
        return nullptr;
    }
    const auto& tag = node["$class"];
    auto fieldsIt = node.find("$fields");
    if (!tag.is_string() || fieldsIt == node.end() || !fieldsIt->is_object()) {
        fail("an object in the archive is malformed");
        return nullptr;
    }
    Factory factory;
    {
        std::lock_guard lock(registryMutex());
        auto it = registry().find(tag.get<std::string>());
        if (it != registry().end()) factory = it->second;
    }
    if (!factory) {
        fail("the archive holds an unknown class " + tag.get<std::string>());
        return nullptr;
    }
    auto object = factory();
    if (!object) {
        fail("class " + tag.get<std::string>() + " could not be created");
        return nullptr;
    }
    KeyedUnarchiver inner(&*fieldsIt, m_state, depth);
    object->initWithCoder(inner);
    return failed() ? nullptr : object;
}

} // namespace platform::foundation
