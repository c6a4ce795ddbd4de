#pragma once
// Writes our keyed archive format: a JSON document
//   {"$archive": "NewTintora.keyed", "$version": 1, "$root": <node>}
// where a node is a value in Json's tagged form (plain JSON, with tagged objects for data,
// dates, non-finite reals and dictionaries with "$" keys) or an object:
//   {"$class": "<name>", "$fields": {...}} (an object that implements Coding)
// Integers stay integers and reals stay reals (1.0 is written as 1.0).
//
// Usage for objects: an object's encodeWithCoder calls encodeInt/encodeString/... on the
// archiver it is given; nested objects and arrays of objects are written the same way.

#include "platform/foundation/Coding.h"
#include "platform/foundation/Value.h"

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

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;
    ~KeyedArchiver();

private:
    // The fields written so far; their JSON form stays inside the archiver's own source so
    // that the many classes that archive themselves never compile the JSON library.
    struct Fields;
    KeyedArchiver();
    std::unique_ptr<Fields> m_fields;
};

} // namespace platform::foundation
