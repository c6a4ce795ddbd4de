/*
 * Checks an archive's header, then rebuilds its root as a Value or as objects. For an object,
 * objectFromNode finds the factory registered for its class, creates the object and passes
 * initWithCoder a new unarchiver over its fields; decoding a nested object leads back to
 * objectFromNode. The unarchivers of one document share a State that holds the first failure.
 * Decode methods return a default after a failure instead of throwing, so initWithCoder runs to
 * its end and the callers check failed() afterwards. Classes must be registered before an archive
 * that holds them is read.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/JsonNodes.h"
#include "platform/foundation/KeyedArchiver.h"

#include <limits>
#include <map>
#include <mutex>

namespace platform::foundation {

using nlohmann::json;

namespace {

// A function-local static is built on first use, so a class may register itself during static
// initialisation, whatever order the source files are initialised in.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// The reference may be used only while registryMutex is held.
std::map<std::string, KeyedUnarchiver::Factory>& registry() {
    static std::map<std::string, KeyedUnarchiver::Factory> r;
    return r;
}

std::string kindOf(const json& node) {
    if (node.is_null()) return "null";
    if (node.is_boolean()) return "a boolean";
    // Must come before is_number, which is true for integers as well.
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

// A value node of an archive, read `depth` levels below the root.
std::optional<Value> archivedValue(const json& node, std::string* error, int depth = 0) {
    // Value nesting and object nesting draw on one budget: a value 10 levels below the root may
    // itself nest only kMaxDepth - 10 levels deep.
    return JsonNodes::fromJson(node, Json::Form::Tagged, error, KeyedUnarchiver::kMaxDepth - depth);
}

// True for signed and unsigned integers but not for reals, so 3.0 is refused where an integer is
// expected.
bool acceptInteger(const json& n) {
    return n.is_number_integer();
}
// Takes integers too, and the tagged node that encodeDouble writes for a non-finite number.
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

// `node` when it is of the kind `accept` takes; otherwise the decode fails and null.
const json* checkedNode(KeyedUnarchiver& coder, const json* node, const std::string& key, const char* kind,
                        bool (*accept)(const json&)) {
    // A missing key is not a failure: the decode method returns its default, so a class can add a
    // field and still read older archives. Only a value of the wrong kind fails the decode.
    if (!node) return nullptr;
    if (!accept(*node)) {
        coder.fail("key \"" + key + "\" holds " + kindOf(*node) + ", expected " + kind);
        return nullptr;
    }
    return node;
}

} // namespace

// The handle round-trips a node's address; nothing reads through it as a Node.
struct KeyedNodeAccess {
    static const json* nodeJson(const KeyedUnarchiver::Node* node) {
        return reinterpret_cast<const json*>(node);
    }
    static const KeyedUnarchiver::Node* nodeHandle(const json* node) {
        return reinterpret_cast<const KeyedUnarchiver::Node*>(node);
    }
};

namespace {
const json* nodeJson(const auto* node) {
    return KeyedNodeAccess::nodeJson(node);
}
auto nodeHandle(const json* node) {
    return KeyedNodeAccess::nodeHandle(node);
}
} // namespace

// A root unarchiver passes no state and gets a fresh one; a nested one is given its parent's, so
// that a failure at any level is seen by all of them.
KeyedUnarchiver::KeyedUnarchiver(const Node* fields, std::shared_ptr<State> state, int depth)
    : m_fields(fields), m_state(state ? std::move(state) : std::make_shared<State>()), m_depth(depth) {}

// Registering a name again replaces its factory.
void KeyedUnarchiver::registerClass(const std::string& className, Factory factory) {
    std::lock_guard lock(registryMutex());
    registry()[className] = std::move(factory);
}

bool KeyedUnarchiver::isClassRegistered(const std::string& className) {
    std::lock_guard lock(registryMutex());
    return registry().count(className) != 0;
}

static std::optional<json> parseKeyedDocument(const Data& data, std::string* error) {
    // With exceptions turned off, malformed text gives a discarded value, which is tested below.
    json doc = json::parse(data.begin(), data.end(), nullptr, false);
    auto failWith = [&](const std::string& message) -> std::optional<json> {
        if (error) *error = message;
        return std::nullopt;
    };
    if (doc.is_discarded()) return failWith("the archive is not valid JSON");
    // The object test must come first, since value() throws on any other kind of node. A missing
    // "$archive" reads as null and so does not match the name.
    if (!doc.is_object() || doc.value("$archive", json()) != KeyedArchiver::kFormatName)
        return failWith("the data is not a keyed archive");
    auto version = doc.value("$version", json());
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        return failWith("the archive has no valid version");
    // Older versions are let through; only a version above the one KeyedArchiver writes is
    // refused.
    if (version.get<std::int64_t>() > KeyedArchiver::kFormatVersion)
        return failWith("the archive was written by a newer version");
    if (!doc.contains("$root")) return failWith("the archive has no root");
    return std::move(doc["$root"]);
}

std::optional<Value> KeyedUnarchiver::unarchivedValue(const Data& data, std::string* error) {
    auto root = parseKeyedDocument(data, error);
    if (!root) return std::nullopt;
    return archivedValue(*root, error);
}

std::shared_ptr<Coding> KeyedUnarchiver::unarchivedRootObject(const Data& data, Accepts accepts,
                                                              std::string* error) {
    // The handles used below are plain pointers into this tree, so it has to stay alive until
    // decoding is done.
    auto root = parseKeyedDocument(data, error);
    if (!root) return nullptr;
    // Has no fields of its own; it serves to start objectFromNode and to hold the shared failure
    // state.
    KeyedUnarchiver top(nullptr, nullptr, 0);
    auto obj = top.objectFromNode(nodeHandle(&*root), 0);
    bool accepted = obj && accepts(*obj);
    if (obj && !accepted)
        top.fail("the root object is of class " + obj->className() + ", not the expected one");
    if (!obj && !top.failed()) top.fail("the root is not an object");
    if (top.failed()) {
        if (error) *error = top.error();
        return nullptr;
    }
    return obj;
}

std::optional<std::vector<std::shared_ptr<Coding>>>
KeyedUnarchiver::unarchivedRootObjects(const Data& data, Accepts accepts, std::string* error) {
    auto root = parseKeyedDocument(data, error);
    if (!root) return std::nullopt;
    KeyedUnarchiver top(nullptr, nullptr, 0);
    auto list = top.objectsFromNode(nodeHandle(&*root), 0, accepts);
    // Checked through the state, because an empty list is also the valid result for an empty
    // array.
    if (top.failed()) {
        if (error) *error = top.error();
        return std::nullopt;
    }
    return list;
}

// Only the first message is kept, since later failures are often consequences of it.
void KeyedUnarchiver::fail(const std::string& message) {
    if (m_state->failed) return;
    m_state->failed = true;
    m_state->error = message;
}

// Returns null both for a missing key and for an unarchiver without fields. The handle points into
// the parsed document and is not owned.
const KeyedUnarchiver::Node* KeyedUnarchiver::field(const std::string& key) const {
    const json* fields = nodeJson(m_fields);
    if (!fields || !fields->is_object()) return nullptr;
    auto it = fields->find(key);
    return it == fields->end() ? nullptr : nodeHandle(&*it);
}

// True also for a key that holds null, which decodeValueForKey alone cannot tell from a missing
// one.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return field(key) != nullptr;
}

std::int64_t KeyedUnarchiver::decodeIntForKey(const std::string& key) {
    auto node = checkedNode(*this, nodeJson(field(key)), key, "an integer", acceptInteger);
    if (!node) return 0;
    // Clamps rather than wraps: 9223372036854775808 decodes as 9223372036854775807. The same
    // number read through decodeValueForKey becomes a real instead.
    if (node->is_number_unsigned()) {
        auto u = node->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    return node->get<std::int64_t>();
}

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) {
    auto node = checkedNode(*this, nodeJson(field(key)), key, "a number", acceptNumber);
    if (!node) return 0;
    if (node->is_number()) return node->get<double>();
    // Only a {"$real": ...} node gets here, and the tagged reader turns it into NaN or an
    // infinity.
    auto v = archivedValue(*node, nullptr);
    return v ? v->toDouble() : 0.0;
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) {
    auto node = checkedNode(*this, nodeJson(field(key)), key, "a boolean", acceptBool);
    return node ? node->get<bool>() : false;
}

std::string KeyedUnarchiver::decodeStringForKey(const std::string& key) {
    const json* node = nodeJson(field(key));
    // Null is let through as an empty string before the kind check, which would otherwise fail the
    // decode.
    if (node && node->is_null()) return {};
    node = checkedNode(*this, node, key, "a string", acceptString);
    return node ? node->get<std::string>() : std::string();
}

Data KeyedUnarchiver::decodeDataForKey(const std::string& key) {
    const json* node = nodeJson(field(key));
    if (node && node->is_null()) return {};
    node = checkedNode(*this, node, key, "data", acceptData);
    if (!node) return {};
    // acceptData only looks at the key, so the body can still be bad Base64; the reader's message
    // is then reported along with the key.
    std::string message;
    auto v = archivedValue(*node, &message);
    if (!v || !v->isData()) {
        fail("key \"" + key + "\": " + message);
        return {};
    }
    return *v->asData();
}

Date KeyedUnarchiver::decodeDateForKey(const std::string& key) {
    auto node = checkedNode(*this, nodeJson(field(key)), key, "a date", acceptDate);
    if (!node) return {};
    auto v = archivedValue(*node, nullptr);
    // A node such as {"$date": "x"} passes acceptDate and is caught here.
    if (!v || !v->isDate()) {
        fail("key \"" + key + "\" holds a malformed date");
        return {};
    }
    return *v->asDate();
}

Value KeyedUnarchiver::decodeValueForKey(const std::string& key) {
    const json* node = nodeJson(field(key));
    if (!node) return {};
    std::string message;
    // The field lies one level below the object that holds it, hence m_depth + 1.
    auto v = archivedValue(*node, &message, m_depth + 1);
    if (!v) {
        fail("key \"" + key + "\": " + message);
        return {};
    }
    return *v;
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeCodingForKey(const std::string& key, Accepts accepts) {
    const json* node = nodeJson(field(key));
    // A missing key and a stored null both give a null pointer without failing, so a class that
    // needs the object must test for it.
    if (!node || node->is_null()) return nullptr;
    auto obj = objectFromNode(nodeHandle(node), m_depth + 1);
    if (!obj) {
        if (!failed()) fail("key \"" + key + "\" does not hold an object");
        return nullptr;
    }
    // The object is already fully decoded by now; accepts only decides whether its class suits the
    // caller.
    if (!accepts(*obj)) {
        fail("key \"" + key + "\" holds class " + obj->className() + ", not the expected one");
        return nullptr;
    }
    return obj;
}

std::vector<std::shared_ptr<Coding>> KeyedUnarchiver::decodeCodingsForKey(const std::string& key,
                                                                          Accepts accepts) {
    const json* node = nodeJson(field(key));
    if (!node || node->is_null()) return {};
    return objectsFromNode(nodeHandle(node), m_depth + 1, accepts);
}

// Gives all the elements or, after any failure, an empty vector, never a partial list.
std::vector<std::shared_ptr<Coding>> KeyedUnarchiver::objectsFromNode(const Node* handle, int depth,
                                                                      Accepts accepts) {
    const json& node = *nodeJson(handle);
    std::vector<std::shared_ptr<Coding>> out;
    if (!node.is_array()) {
        fail("expected an array of objects");
        return out;
    }
    for (const auto& element : node) {
        // Unlike a single object, an element may not be null, so callers need not test the
        // pointers they get.
        if (element.is_null()) {
            fail("an array of objects holds null");
            return {};
        }
        // The array counts as a level: for an object at depth 0, an array field is at depth 1 and
        // its elements are at depth 2.
        auto obj = objectFromNode(nodeHandle(&element), depth + 1);
        if (failed()) return {};
        if (!obj || !accepts(*obj)) {
            fail("an array element is of class " + (obj ? obj->className() : std::string("?")) +
                 ", not the expected one");
            return {};
        }
        out.push_back(std::move(obj));
    }
    return out;
}

std::shared_ptr<Coding> KeyedUnarchiver::objectFromNode(const Node* handle, int depth) {
    const json& node = *nodeJson(handle);
    // Bounds the recursion through initWithCoder, which the depth limit of the value reader does
    // not cover.
    if (depth > kMaxDepth) {
        fail("the archive is nested too deeply");
        return nullptr;
    }
    if (!node.is_object() || !node.contains("$class")) {
        fail("expected an object, found " + kindOf(node));
        return nullptr;
    }
    // Indexing a const node needs the key to exist, which the check above has established.
    const auto& tag = node["$class"];
    auto fieldsIt = node.find("$fields");
    if (!tag.is_string() || fieldsIt == node.end() || !fieldsIt->is_object()) {
        fail("an object in the archive is malformed");
        return nullptr;
    }
    // The factory is copied out and called after the lock is released. Decoding a nested object
    // takes the same mutex again, and std::mutex cannot be locked twice by one thread.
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
    // Lives only for this call, so an object must read all it needs inside initWithCoder and not
    // keep the coder.
    KeyedUnarchiver inner(nodeHandle(&*fieldsIt), m_state, depth);
    object->initWithCoder(inner);
    // Also catches a failure inside a nested object, so a half-decoded object is not handed out.
    return failed() ? nullptr : object;
}

} // namespace platform::foundation
