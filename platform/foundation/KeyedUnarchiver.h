#pragma once
// Reads archives written by KeyedArchiver. Nothing in an archive is trusted: a document
// of another format, a node of an unexpected kind, an unknown or unexpected class tag,
// nesting deeper than kMaxDepth — each makes the decode fail with a message, never a crash.
//
// Only classes registered here can be constructed from an archive (an allow-list), so an
// archive cannot make us build an arbitrary type.

#include "platform/foundation/Coding.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class KeyedUnarchiver {
public:
    static constexpr int kMaxDepth = 256;
    using Factory = std::function<std::shared_ptr<Coding>()>;

    // Registers the class stored under `className`. Safe to call more than once.
    static void registerClass(const std::string& className, Factory factory);
    template <class T> static void registerClass(const std::string& className) {
        registerClass(className, [] { return std::make_shared<T>(); });
    }
    static bool isClassRegistered(const std::string& className);

    static std::optional<Value> unarchivedValue(const Data& data, std::string* error = nullptr);

    // The root object, which must be a T (or a subclass). nullptr on any failure.
    template <class T>
    static std::shared_ptr<T> unarchivedObject(const Data& data, std::string* error = nullptr) {
        return std::dynamic_pointer_cast<T>(unarchivedRootObject(data, isA<T>, error));
    }

    // The root array of objects, each of which must be a T. nullopt on any failure.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> unarchivedObjects(const Data& data,
                                                                            std::string* error = nullptr) {
        auto list = unarchivedRootObjects(data, isA<T>, error);
        if (!list) return std::nullopt;
        return cast<T>(*list);
    }

    bool containsValueForKey(const std::string& key) const;
    // Absent keys give the zero value without failing. Integers read as doubles; nothing
    // else converts.
    std::int64_t decodeIntForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    float decodeFloatForKey(const std::string& key) { return static_cast<float>(decodeDoubleForKey(key)); }
    bool decodeBoolForKey(const std::string& key);
    std::string decodeStringForKey(const std::string& key);
    Data decodeDataForKey(const std::string& key);
    Date decodeDateForKey(const std::string& key);
    Value decodeValueForKey(const std::string& key);
    // The object stored under `key` when it is a T; null when absent or null; a failure
    // when it is an object of another class.
    template <class T> std::shared_ptr<T> decodeObjectForKey(const std::string& key) {
        return std::dynamic_pointer_cast<T>(decodeCodingForKey(key, isA<T>));
    }
    template <class T> std::vector<std::shared_ptr<T>> decodeObjectsForKey(const std::string& key) {
        return cast<T>(decodeCodingsForKey(key, isA<T>));
    }

    // Marks the decode as failed (first message wins); objects call it for their own checks.
    void fail(const std::string& message);
    bool failed() const { return m_state->failed; }
    const std::string& error() const { return m_state->error; }

private:
    // An opaque handle on a node of the parsed archive (never dereferenced as a Node): its JSON
    // form is known only to the unarchiver's own source, so the many classes that read
    // themselves from archives never compile the JSON library.
    class Node;
    friend struct KeyedNodeAccess;
    struct State {
        bool failed = false;
        std::string error;
    };
    using Accepts = bool (*)(const Coding&);
    template <class T> static bool isA(const Coding& object) {
        return dynamic_cast<const T*>(&object) != nullptr;
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> cast(const std::vector<std::shared_ptr<Coding>>& list) {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(list.size());
        for (const auto& object : list)
            out.push_back(std::dynamic_pointer_cast<T>(object));
        return out;
    }

    KeyedUnarchiver(const Node* fields, std::shared_ptr<State> state, int depth);
    static std::shared_ptr<Coding> unarchivedRootObject(const Data& data, Accepts accepts,
                                                        std::string* error);
    static std::optional<std::vector<std::shared_ptr<Coding>>>
    unarchivedRootObjects(const Data& data, Accepts accepts, std::string* error);
    std::shared_ptr<Coding> decodeCodingForKey(const std::string& key, Accepts accepts);
    std::vector<std::shared_ptr<Coding>> decodeCodingsForKey(const std::string& key, Accepts accepts);
    std::shared_ptr<Coding> objectFromNode(const Node* node, int depth);
    std::vector<std::shared_ptr<Coding>> objectsFromNode(const Node* node, int depth, Accepts accepts);
    const Node* field(const std::string& key) const;

    const Node* m_fields;
    std::shared_ptr<State> m_state;
    int m_depth;
};

} // namespace platform::foundation
