#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/Json.h"

namespace platform::foundation {

using nlohmann::json;

namespace {
json archivedNode(const Value& value) {
    return Json::toJson(value, Json::Form::Tagged);
}
} // namespace

json KeyedArchiver::nodeFromObject(const Coding& object) {
    KeyedArchiver coder;
    object.encodeWithCoder(coder);
    return json{{"$class", object.className()}, {"$fields", std::move(coder.m_fields)}};
}

Data KeyedArchiver::documentData(json root) {
    json doc = json::object();
    doc["$archive"] = kFormatName;
    doc["$version"] = kFormatVersion;
    doc["$root"] = std::move(root);
    // Invalid UTF-8 in strings is replaced rather than thrown on: an archive is always written.
    std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    return Data(text.begin(), text.end());
}

Data KeyedArchiver::archivedDataWithRootValue(const Value& root) {
    return documentData(archivedNode(root));
}

Data KeyedArchiver::archivedDataWithRootObject(const Coding& root) {
    return documentData(nodeFromObject(root));
}

Data KeyedArchiver::archivedDataWithRootObjects(const std::vector<std::shared_ptr<Coding>>& roots) {
    json list = json::array();
    for (const auto& object : roots)
        list.push_back(object ? nodeFromObject(*object) : json(nullptr));
    return documentData(std::move(list));
}

void KeyedArchiver::encodeInt(const std::string& key, std::int64_t value) {
    m_fields[key] = value;
}
void KeyedArchiver::encodeDouble(const std::string& key, double value) {
    m_fields[key] = archivedNode(value);
}
void KeyedArchiver::encodeBool(const std::string& key, bool value) {
    m_fields[key] = value;
}
void KeyedArchiver::encodeString(const std::string& key, const std::string& value) {
    m_fields[key] = value;
}
void KeyedArchiver::encodeData(const std::string& key, const Data& value) {
    m_fields[key] = archivedNode(value);
}
void KeyedArchiver::encodeDate(const std::string& key, Date value) {
    m_fields[key] = archivedNode(value);
}
void KeyedArchiver::encodeValue(const std::string& key, const Value& value) {
    m_fields[key] = archivedNode(value);
}

void KeyedArchiver::encodeObject(const std::string& key, const std::shared_ptr<const Coding>& object) {
    m_fields[key] = object ? nodeFromObject(*object) : json(nullptr);
}

void KeyedArchiver::encodeObject(const std::string& key, const Coding& object) {
    m_fields[key] = nodeFromObject(object);
}

void KeyedArchiver::encodeObjects(const std::string& key,
                                  const std::vector<std::shared_ptr<Coding>>& objects) {
    json list = json::array();
    for (const auto& object : objects)
        list.push_back(object ? nodeFromObject(*object) : json(nullptr));
    m_fields[key] = std::move(list);
}

} // namespace platform::foundation
