#pragma once
// Reads archives written by KeyedArchiver. Nothing in an archive is trusted: a document
// of another format, a node of an unexpected kind, an unknown or unexpected class tag,
// nesting deeper than kMaxDepth — each makes the decode fail with a message, never a crash.
//
// Only classes registered here can be constructed from an archive (an allow-list), so an
// archive cannot make us build an arbitrary type.

#include "platform/foundation/Coding.h"
#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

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
        auto root = parseDocument(data, error);
        if (!root) return nullptr;
        KeyedUnarchiver top(nullptr);
        auto obj = top.objectFromNode(*root, 0);
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (obj && !typed)
            top.fail("the root object is of class " + obj->className() + ", not the expected one");
        if (!obj && !top.failed()) top.fail("the root is not an object");
        if (top.failed()) {
            if (error) *error = top.error();
            return nullptr;
        }
        return typed;
    }

    // The root array of objects, each of which must be a T. nullopt on any failure.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> unarchivedObjects(const Data& data,
                                                                            std::string* error = nullptr) {
        auto root = parseDocument(data, error);
        if (!root) return std::nullopt;
        KeyedUnarchiver top(nullptr);
        auto list = top.objectsFromNode<T>(*root, 0);
        if (top.failed()) {
            if (error) *error = top.error();
            return std::nullopt;
        }
        return list;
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
        const nlohmann::json* node = field(key);
        if (!node || node->is_null()) return nullptr;
        auto obj = objectFromNode(*node, m_depth + 1);
        if (!obj) {
            if (!failed()) fail("key \"" + key + "\" does not hold an object");
            return nullptr;
        }
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) fail("key \"" + key + "\" holds class " + obj->className() + ", not the expected one");
        return typed;
    }
    template <class T> std::vector<std::shared_ptr<T>> decodeObjectsForKey(const std::string& key) {
        const nlohmann::json* node = field(key);
        if (!node || node->is_null()) return {};
        return objectsFromNode<T>(*node, m_depth + 1);
    }

    // Marks the decode as failed (first message wins); objects call it for their own checks.
    void fail(const std::string& message);
    bool failed() const { return m_state->failed; }
    const std::string& error() const { return m_state->error; }

private:
    struct State {
        bool failed = false;
        std::string error;
    };
    explicit KeyedUnarchiver(const nlohmann::json* fields, std::shared_ptr<State> state = nullptr,
                             int depth = 0)
        : m_fields(fields), m_state(state ? std::move(state) : std::make_shared<State>()), m_depth(depth) {}
    static std::optional<nlohmann::json> parseDocument(const Data& data, std::string* error);
    const nlohmann::json* field(const std::string& key) const;
    const nlohmann::json* typedField(const std::string& key, const char* kind,
                                     bool (*accept)(const nlohmann::json&));
    std::shared_ptr<Coding> objectFromNode(const nlohmann::json& node, int depth);
    template <class T>
    std::vector<std::shared_ptr<T>> objectsFromNode(const nlohmann::json& node, int depth) {
        std::vector<std::shared_ptr<T>> out;
        if (!node.is_array()) {
            fail("expected an array of objects");
            return out;
        }
        for (const auto& element : node) {
            if (element.is_null()) {
                fail("an array of objects holds null");
                return {};
            }
            auto obj = objectFromNode(element, depth + 1);
            if (failed()) return {};
            auto typed = std::dynamic_pointer_cast<T>(obj);
            if (!typed) {
                fail("an array element is of class " + (obj ? obj->className() : std::string("?")) +
                     ", not the expected one");
                return {};
            }
            out.push_back(std::move(typed));
        }
        return out;
    }

    const nlohmann::json* m_fields;
    std::shared_ptr<State> m_state;
    int m_depth;
};

} // namespace platform::foundation
