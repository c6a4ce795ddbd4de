/*
 * Builds an archive as a JSON tree in memory and turns it into bytes in one step at the end. Each
 * object gets an archiver of its own, its encodeWithCoder fills that archiver's fields, and the
 * result is wrapped with the class name; nested objects repeat this through encodeObject and
 * encodeObjects. The static functions put the finished root under the format's name and version.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/JsonNodes.h"

namespace platform::foundation {

using nlohmann::json;

struct KeyedArchiver::Fields {
    // Starts as an empty object, not null, because the unarchiver refuses an object whose
    // "$fields" is not an object.
    json node = json::object();

    // An object's node: its class tag and the fields its encodeWithCoder writes.
    static json ofObject(const Coding& object) {
        // Nothing records which objects were already written: one reached by two paths is written
        // twice, and objects that refer back to themselves would recurse without end.
        KeyedArchiver coder;
        object.encodeWithCoder(coder);
        return json{{"$class", object.className()}, {"$fields", std::move(coder.m_fields->node)}};
    }
};

KeyedArchiver::KeyedArchiver() : m_fields(std::make_unique<Fields>()) {}
// Defined here because destroying the unique_ptr needs the complete Fields type.
KeyedArchiver::~KeyedArchiver() = default;

namespace {
json archivedNode(const Value& value) {
    return JsonNodes::toJson(value, Json::Form::Tagged);
}

Data documentData(json root) {
    json doc = json::object();
    doc["$archive"] = KeyedArchiver::kFormatName;
    doc["$version"] = KeyedArchiver::kFormatVersion;
    doc["$root"] = std::move(root);
    // Invalid UTF-8 in strings is replaced rather than thrown on: an archive is always written.
    std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    return Data(text.begin(), text.end());
}
} // namespace

Data KeyedArchiver::archivedDataWithRootValue(const Value& root) {
    return documentData(archivedNode(root));
}

Data KeyedArchiver::archivedDataWithRootObject(const Coding& root) {
    return documentData(Fields::ofObject(root));
}

Data KeyedArchiver::archivedDataWithRootObjects(const std::vector<std::shared_ptr<Coding>>& roots) {
    json list = json::array();
    for (const auto& object : roots)
        list.push_back(object ? Fields::ofObject(*object) : json(nullptr));
    return documentData(std::move(list));
}

void KeyedArchiver::encodeInt(const std::string& key, std::int64_t value) {
    m_fields->node[key] = value;
}
// Goes through the tagged form because JSON has no non-finite numbers: NaN is stored as {"$real":
// "nan"}, while 1.5 stays a plain number. As in the other encode methods, writing a key again
// replaces its value.
void KeyedArchiver::encodeDouble(const std::string& key, double value) {
    m_fields->node[key] = archivedNode(value);
}
void KeyedArchiver::encodeBool(const std::string& key, bool value) {
    m_fields->node[key] = value;
}
void KeyedArchiver::encodeString(const std::string& key, const std::string& value) {
    m_fields->node[key] = value;
}
void KeyedArchiver::encodeData(const std::string& key, const Data& value) {
    m_fields->node[key] = archivedNode(value);
}
void KeyedArchiver::encodeDate(const std::string& key, Date value) {
    m_fields->node[key] = archivedNode(value);
}
void KeyedArchiver::encodeValue(const std::string& key, const Value& value) {
    m_fields->node[key] = archivedNode(value);
}

void KeyedArchiver::encodeObject(const std::string& key, const std::shared_ptr<const Coding>& object) {
    m_fields->node[key] = object ? Fields::ofObject(*object) : json(nullptr);
}

void KeyedArchiver::encodeObject(const std::string& key, const Coding& object) {
    m_fields->node[key] = Fields::ofObject(object);
}

void KeyedArchiver::encodeObjects(const std::string& key,
                                  const std::vector<std::shared_ptr<Coding>>& objects) {
    json list = json::array();
    for (const auto& object : objects)
        list.push_back(object ? Fields::ofObject(*object) : json(nullptr));
    m_fields->node[key] = std::move(list);
}

} // namespace platform::foundation
