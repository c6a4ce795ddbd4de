#include "vrnkit/VRObject.h"

#include <nlohmann/json.hpp>

namespace vrnkit {

namespace {
Value fromJson(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::boolean: return j.get<bool>();
    case nlohmann::json::value_t::number_integer: return j.get<long long>();
    case nlohmann::json::value_t::number_unsigned: return static_cast<long long>(j.get<unsigned long long>());
    case nlohmann::json::value_t::number_float: return j.get<double>();
    case nlohmann::json::value_t::string: return j.get<std::string>();
    case nlohmann::json::value_t::array: {
        Array a;
        for (auto& e : j) a.push_back(fromJson(e));
        return a;
    }
    case nlohmann::json::value_t::object: {
        Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) d[it.key()] = fromJson(it.value());
        return d;
    }
    default: return Value();
    }
}
} // namespace

std::optional<Dictionary> VRObject::parseJSONObject(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return *fromJson(j).asDictionary();
}

const VRObject::PropertyTable& VRObject::propertyTable() const {
    static const PropertyTable empty;
    return empty;
}

const VRObject::Property* VRObject::findProperty(const std::string& key) const {
    for (auto& p : propertyTable())
        if (p.name == key) return &p;
    return nullptr;
}

void VRObject::updateWithInfo(const Dictionary& info) {
    for (auto& [k, v] : info) updateValue(v, k);
}

void VRObject::updateValue(const Value& value, const std::string& key) {
    if (auto p = findProperty(key)) {
        p->set(*this, value);
        return;
    }
    if (value.isNull())
        m_store.erase(key);
    else
        m_store[key] = value;
}

Value VRObject::valueForKey(const std::string& key) const {
    if (auto p = findProperty(key)) return p->get(*this);
    auto it = m_store.find(key);
    return it == m_store.end() ? Value() : it->second;
}

bool VRObject::hasValueForKey(const std::string& key) const {
    return findProperty(key) != nullptr || m_store.count(key) != 0;
}

void VRObject::removeValueForKey(const std::string& key) {
    if (auto p = findProperty(key)) {
        p->set(*this, Value());
        return;
    }
    m_store.erase(key);
}

Dictionary VRObject::serializeIntoInfo() const {
    Dictionary out = m_store;
    for (auto& p : propertyTable()) out[p.name] = p.get(*this);
    return out;
}

} // namespace vrnkit
