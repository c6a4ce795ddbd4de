#pragma once
// Writes our keyed archive format: a JSON document
//   {"$archive": "NewTintora.keyed", "$version": 1, "$root": <node>}
// where a node is plain JSON for null, booleans, integers, reals, strings, arrays and
// dictionaries, and a tagged object for everything JSON cannot say:
//   {"$data": "<base64>"}  {"$date": <seconds since 1970>}  {"$real": "nan"|"inf"|"-inf"}
//   {"$dict": {...}}                       (a dictionary with a key that starts with "$")
//   {"$class": "<name>", "$fields": {...}} (an object that implements Coding)
// Integers stay integers and reals stay reals (1.0 is written as 1.0).
//
// Usage for objects: an object's encodeWithCoder calls encodeInt/encodeString/... on the
// archiver it is given; nested objects and arrays of objects are written the same way.

#include "platform/foundation/Coding.h"
#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform::foundation {

class KeyedArchiver {
public:
    static constexpr const char* kFormatName = "NewTintora.keyed";
    static constexpr int kFormatVersion = 1;

    // A value tree (no objects inside). `Value::Object` members cannot be archived and
    // are written as null.
    static Data archivedDataWithRootValue(const Value& root);
    static Data archivedDataWithRootObject(const Coding& root);
    static Data archivedDataWithRootObjects(const std::vector<std::shared_ptr<Coding>>& roots);
    template <class T> static Data archivedDataWithRootObjects(const std::vector<std::shared_ptr<T>>& roots) {
        return archivedDataWithRootObjects(std::vector<std::shared_ptr<Coding>>(roots.begin(), roots.end()));
    }

    void encodeInt(const std::string& key, std::int64_t value);
    void encodeDouble(const std::string& key, double value);
    void encodeFloat(const std::string& key, float value) { encodeDouble(key, static_cast<double>(value)); }
    void encodeBool(const std::string& key, bool value);
    void encodeString(const std::string& key, const std::string& value);
    void encodeData(const std::string& key, const Data& value);
    void encodeDate(const std::string& key, Date value);
    void encodeValue(const std::string& key, const Value& value);
    // A null pointer is written as null and decodes as a null pointer.
    void encodeObject(const std::string& key, const std::shared_ptr<const Coding>& object);
    void encodeObject(const std::string& key, const Coding& object);
    void encodeObjects(const std::string& key, const std::vector<std::shared_ptr<Coding>>& objects);
    template <class T>
    void encodeObjects(const std::string& key, const std::vector<std::shared_ptr<T>>& objects) {
        encodeObjects(key, std::vector<std::shared_ptr<Coding>>(objects.begin(), objects.end()));
    }

    // The node form used inside archives, exposed for formats that embed it (user defaults).
    static nlohmann::json nodeFromValue(const Value& value);
    static Data documentData(nlohmann::json root);

private:
    KeyedArchiver() = default;
    static nlohmann::json nodeFromObject(const Coding& object);
    nlohmann::json m_fields = nlohmann::json::object();
};

} // namespace platform::foundation
