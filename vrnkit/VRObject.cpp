/*
 * Moves keyed values between dictionaries, JSON, archives and model objects. A key found in the
 * subclass's property table is read and written through that property's accessors; other keys live
 * in m_store. Copying goes through the same dictionary form, with a mutex-guarded registry of
 * factories supplying the new object.
 */
#include "vrnkit/VRObject.h"

#include "platform/foundation/Json.h"

#include <map>
#include <mutex>

namespace vrnkit {

std::optional<Dictionary> VRObject::parseJSONObject(const std::string& json) {
    auto value = platform::foundation::Json::parse(json);
    // Valid JSON with another top level, such as [1, 2], is refused too.
    if (!value || !value->asDictionary()) return std::nullopt;
    return *value->asDictionary();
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
    for (auto& [k, v] : info)
        updateValue(v, k);
}

void VRObject::updateValue(const Value& value, const std::string& key) {
    if (auto p = findProperty(key)) {
        // The property takes the key entirely, so m_store gets no entry. Null is converted like
        // other values: a Dictionary or Array property becomes empty.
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
    // A declared property counts as present whatever it holds, even after removeValueForKey, which
    // only sets it from null.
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
    for (auto& p : propertyTable())
        out[p.name] = p.get(*this);
    return out;
}

namespace {
constexpr const char* kExtraKey = "VRObject.extra";

// Drops in-memory objects, which have no archived form.
Value archivable(const Value& v) {
    if (v.isObject()) return Value();
    if (auto a = v.asArray()) {
        Array out;
        out.reserve(a->size());
        // An in-memory object leaves a null in an array so later elements keep their index, while
        // a dictionary drops the entry: [1, object, 2] becomes [1, null, 2].
        for (auto& e : *a)
            out.push_back(archivable(e));
        return out;
    }
    if (auto d = v.asDictionary()) {
        Dictionary out;
        for (auto& [k, e] : *d)
            if (!e.isObject()) out[k] = archivable(e);
        return out;
    }
    return v;
}

// Function-local statics are built on first use, so classes can register during static
// initialisation of other source files.
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::function<VRObjectPtr()>>& factories() {
    static std::map<std::string, std::function<VRObjectPtr()>> f;
    return f;
}
} // namespace

void VRObject::encodeWithCoder(platform::foundation::KeyedArchiver& coder) const {
    for (auto& p : propertyTable())
        coder.encodeValue(p.name, archivable(p.get(*this)));
    Dictionary extra;
    for (auto& [k, v] : m_store)
        if (!findProperty(k) && !v.isObject()) extra[k] = archivable(v);
    if (!extra.empty()) coder.encodeValue(kExtraKey, extra);
}

void VRObject::initWithCoder(platform::foundation::KeyedUnarchiver& coder) {
    // A property absent from the archive keeps the value it was constructed with.
    for (auto& p : propertyTable())
        if (coder.containsValueForKey(p.name)) p.set(*this, coder.decodeValueForKey(p.name));
    if (coder.containsValueForKey(kExtraKey)) {
        Value extra = coder.decodeValueForKey(kExtraKey);
        if (auto d = extra.asDictionary()) {
            // Going through updateValue puts an extra key that now has a property into that
            // property instead of m_store.
            for (auto& [k, v] : *d)
                updateValue(v, k);
        } else {
            coder.fail("\"VRObject.extra\" is not a dictionary");
        }
    }
}

void VRObject::registerFactory(const std::string& className, std::function<VRObjectPtr()> factory) {
    std::lock_guard lock(factoryMutex());
    factories()[className] = std::move(factory);
}

VRObjectPtr VRObject::makeObjectOfClass(const std::string& className) {
    std::function<VRObjectPtr()> factory;
    {
        std::lock_guard lock(factoryMutex());
        auto it = factories().find(className);
        if (it == factories().end()) return nullptr;
        // Copied out so the factory runs unlocked and may itself register or make objects.
        factory = it->second;
    }
    return factory();
}

VRObjectPtr VRObject::copyWithZone() const {
    VRObjectPtr copy = makeObjectOfClass(className());
    // A plain VRObject has no property table, so the properties of an unregistered subclass end up
    // as stored keys in the copy.
    if (!copy) copy = std::make_shared<VRObject>();
    copy->updateWithInfo(serializeIntoInfo());
    return copy;
}

} // namespace vrnkit
