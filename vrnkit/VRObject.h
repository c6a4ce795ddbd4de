#pragma once
// The dictionary-backed base model object. A record is built from a keyed dictionary
// (a plist entry, a JSON object, a database node) and serialised back into one.
//
// Subclasses declare their properties once, in a static table, with `bind`:
//
//   struct Tune : vrnkit::VRObject {
//       std::string strName; int tuneID = 0; double value = 0;
//       const PropertyTable& propertyTable() const override {
//           static const PropertyTable t = {bind("strName", &Tune::strName),
//                                           bind("tuneID", &Tune::tuneID),
//                                           bind("value", &Tune::value)};
//           return t;
//       }
//   };
//
// `updateValue` stores a value in the property of that name, converting between numbers,
// text and booleans the way the platform's key-value coding does. Every key is also kept
// in the object's own store, so keys without a property survive a round trip and a plain
// VRObject serves as a routing dictionary.

#include "platform/foundation/Coding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vrnkit {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

class VRObject;
using VRObjectPtr = std::shared_ptr<VRObject>;

// Conversions between property members and Values.
template <class T> struct ValueTraits;
template <> struct ValueTraits<std::string> {
    static Value to(const std::string& v) { return v; }
    static std::string from(const Value& v) { return v.toString(); }
};
template <> struct ValueTraits<bool> {
    static Value to(bool v) { return v; }
    static bool from(const Value& v) { return v.toBool(); }
};
template <> struct ValueTraits<Value> {
    static Value to(const Value& v) { return v; }
    static Value from(const Value& v) { return v; }
};
template <> struct ValueTraits<Dictionary> {
    static Value to(const Dictionary& v) { return v; }
    static Dictionary from(const Value& v) { return v.asDictionary() ? *v.asDictionary() : Dictionary{}; }
};
template <> struct ValueTraits<Array> {
    static Value to(const Array& v) { return v; }
    static Array from(const Value& v) { return v.asArray() ? *v.asArray() : Array{}; }
};
template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)struct ValueTraits<T> {
    static Value to(T v) { return static_cast<long long>(v); }
    static T from(const Value& v) { return static_cast<T>(v.toInt()); }
};
template <class T>
requires std::is_floating_point_v<T>
struct ValueTraits<T> {
    static Value to(T v) { return static_cast<double>(v); }
    static T from(const Value& v) { return static_cast<T>(v.toDouble()); }
};
template <> struct ValueTraits<std::vector<std::string>> {
    static Value to(const std::vector<std::string>& v) {
        Array a;
        for (auto& s : v)
            a.emplace_back(s);
        return a;
    }
    static std::vector<std::string> from(const Value& v) {
        std::vector<std::string> out;
        if (auto a = v.asArray())
            for (auto& e : *a)
                out.push_back(e.toString());
        return out;
    }
};

// Keyed archiving: every property is written under its own name, the other stored keys
// under "VRObject.extra" (in-memory objects have no archived form and are left out).
// A subclass that is archived or copied registers itself once with `registerClass`
// under the name its `className` answers.
class VRObject : public std::enable_shared_from_this<VRObject>, public platform::foundation::Coding {
public:
    struct Property {
        std::string name;
        std::function<Value(const VRObject&)> get;
        std::function<void(VRObject&, const Value&)> set;
    };
    using PropertyTable = std::vector<Property>;

    VRObject() = default;
    VRObject(const VRObject&) = default;
    VRObject& operator=(const VRObject&) = default;
    virtual ~VRObject() = default;

    static VRObjectPtr create() { return std::make_shared<VRObject>(); }
    template <class T = VRObject> static std::shared_ptr<T> initWithInfo(const Dictionary& info) {
        auto p = std::make_shared<T>();
        p->updateWithInfo(info);
        return p;
    }
    // Builds from the bytes of one JSON object; nullptr when they are not one.
    template <class T = VRObject> static std::shared_ptr<T> initWithJSON(const std::string& json) {
        auto info = parseJSONObject(json);
        if (!info) return nullptr;
        return initWithInfo<T>(*info);
    }

    // Hands every entry to updateValue.
    void updateWithInfo(const Dictionary& info);
    // Stores `value` in the property named `key` (when there is one) and in the key store.
    virtual void updateValue(const Value& value, const std::string& key);
    void setValue(const Value& value, const std::string& key) { updateValue(value, key); }
    // The property's value, else the stored key's value, else null.
    Value valueForKey(const std::string& key) const;
    bool hasValueForKey(const std::string& key) const;
    void removeValueForKey(const std::string& key);
    // Every stored key plus every property, keyed by name.
    Dictionary serializeIntoInfo() const;

    // Typed shortcuts for routing dictionaries.
    template <class T> std::shared_ptr<T> objectForKey(const std::string& key) const {
        return valueForKey(key).object<T>();
    }
    template <class T> void setObject(std::shared_ptr<T> object, const std::string& key) {
        updateValue(Value::fromObject(std::move(object)), key);
    }

    virtual const PropertyTable& propertyTable() const;

    // ---- keyed archiving and copying
    std::string className() const override { return "VRObject"; }
    void encodeWithCoder(platform::foundation::KeyedArchiver& coder) const override;
    void initWithCoder(platform::foundation::KeyedUnarchiver& coder) override;
    // An equal, independent object of the same class (properties and stored keys copied;
    // in-memory objects stay shared). Unregistered subclasses copy as a plain VRObject.
    virtual VRObjectPtr copyWithZone() const;
    template <class T> std::shared_ptr<T> copyAs() const {
        return std::dynamic_pointer_cast<T>(copyWithZone());
    }

    template <class T> static void registerClass(const std::string& className) {
        platform::foundation::KeyedUnarchiver::registerClass<T>(className);
        registerFactory(className, [] { return std::make_shared<T>(); });
    }
    static void registerFactory(const std::string& className, std::function<VRObjectPtr()> factory);
    // A new object of the class registered under `className`; nullptr when none is.
    static VRObjectPtr makeObjectOfClass(const std::string& className);

protected:
    template <class Derived, class T> static Property bind(const char* name, T Derived::*member) {
        return Property{name,
                        [member](const VRObject& o) {
                            return ValueTraits<T>::to(static_cast<const Derived&>(o).*member);
                        },
                        [member](VRObject& o, const Value& v) {
                            static_cast<Derived&>(o).*member = ValueTraits<T>::from(v);
                        }};
    }

private:
    static std::optional<Dictionary> parseJSONObject(const std::string& json);
    const Property* findProperty(const std::string& key) const;
    Dictionary m_store;
};

} // namespace vrnkit
