/*
 * Presents a database node to its reader in one of two forms: a shared Value, or a position in a
 * shared JSON document. m_lazy decides which, and each method that looks at the data branches on
 * it first. Counting, listing and descending work on the document directly, and the snapshots they
 * return for children point into the same document. value() is where a document node turns into a
 * Value, guarded so that several threads can ask at once. Both forms must give the same answers,
 * so a change to one branch usually needs its twin in the other.
 */
#include "platform/services/DataSnapshot.h"

#include "platform/services/DatabasePath.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>

namespace platform::services {

using namespace platform::foundation;

namespace {

std::optional<long long> integerKey(const std::string& key) {
    // Eleven characters is the length of "-2147483648", the longest key that can pass the range
    // check below, and any number that short fits a long long.
    if (key.empty() || key.size() > 11) return std::nullopt;
    long long v = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12; comparing the
    // end pointer rejects it.
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    // Only the canonical spelling counts as an integer ("007" and "-0" are text).
    if (std::to_string(v) != key) return std::nullopt;
    // Keys outside the 32-bit range sort as text: "2147483647" is an integer, "2147483648" is not,
    // although both have ten digits.
    if (v < -2147483648LL || v > 2147483647LL) return std::nullopt;
    return v;
}

} // namespace

// Copies of a snapshot share one Lazy through m_lazy, so a Value built through one copy serves
// them all.
struct DataSnapshot::Lazy {
    DocumentNode at;
    // Built at the first ask. Not std::call_once: glibc's wakes waiters with a system call
    // on every first call, and a catalogue's records are asked for one by one.
    std::atomic<bool> built{false};
    std::mutex building;
    std::shared_ptr<const Value> value;
};

std::optional<DocumentNode> DocumentNode::descendant(const std::string& path) const {
    if (!document) return std::nullopt;
    JsonDocument::Node current = node;
    // Walks one key at a time and gives up at the first that leads nowhere: an index that does not
    // parse or lies past the end, a missing member, or a key left over when a scalar has been
    // reached.
    for (const auto& key : DatabasePath::segments(path)) {
        switch (document->type(current)) {
        case Value::Type::Array: {
            auto index = DatabasePath::arrayIndex(key);
            if (!index || *index >= document->childCount(current)) return std::nullopt;
            current = document->childAt(current, *index);
            break;
        }
        case Value::Type::Dictionary: {
            auto child = document->member(current, key);
            if (!child) return std::nullopt;
            current = *child;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return DocumentNode{document, current};
}

DataSnapshot::DataSnapshot(std::string path, Value value)
    : m_path(std::move(path)), m_value(std::make_shared<const Value>(std::move(value))) {}

// A null pointer is replaced by a null Value, since the other methods dereference m_value without
// a check.
DataSnapshot::DataSnapshot(std::string path, std::shared_ptr<const Value> value)
    : m_path(std::move(path)), m_value(value ? std::move(value) : std::make_shared<const Value>()) {}

DataSnapshot::DataSnapshot(std::string path, DocumentNode node) : m_path(std::move(path)) {
    // Without a document m_lazy stays unset and the default null m_value answers, so the snapshot
    // reads as one that does not exist.
    if (!node.document) return;
    m_lazy = std::make_shared<Lazy>();
    m_lazy->at = std::move(node);
}

const Value& DataSnapshot::value() const {
    if (!m_lazy) return *m_value;
    Lazy& lazy = *m_lazy;
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // finished value, and later calls take no lock.
    if (!lazy.built.load(std::memory_order_acquire)) {
        std::lock_guard lock(lazy.building);
        // A thread that waited for the lock finds the value already built and must not replace it,
        // because others may hold references to it. Relaxed order is enough here, as the mutex
        // orders the two.
        if (!lazy.built.load(std::memory_order_relaxed)) {
            lazy.value = std::make_shared<const Value>(lazy.at.document->value(lazy.at.node));
            lazy.built.store(true, std::memory_order_release);
        }
    }
    return *lazy.value;
}

Value::Type DataSnapshot::valueType() const {
    return m_lazy ? m_lazy->at.type() : m_value->type();
}

std::string DataSnapshot::key() const {
    return DatabasePath::lastKey(m_path);
}

// Containers are judged by their non-null children, so {"a": null} does not exist, just like {}. A
// scalar such as false, 0 or "" does exist.
bool DataSnapshot::exists() const {
    if (m_lazy) {
        const auto type = m_lazy->at.type();
        if (type == Value::Type::Null) return false;
        if (type == Value::Type::Dictionary || type == Value::Type::Array) return childrenCount() > 0;
        return true;
    }
    if (m_value->isNull()) return false;
    if (m_value->isDictionary() || m_value->isArray()) return childrenCount() > 0;
    return true;
}

bool DataSnapshot::keyLess(const std::string& a, const std::string& b) {
    // "9" comes before "10" because both are integers, "10" before "a" because one is, and "007"
    // is compared with "a" byte by byte because neither is.
    auto ia = integerKey(a), ib = integerKey(b);
    if (ia && ib) return *ia < *ib;
    if (ia || ib) return ia.has_value();
    return a < b;
}

std::size_t DataSnapshot::childrenCount() const {
    std::size_t n = 0;
    if (m_lazy) {
        // No type check is made before asking for the count, unlike in children(), where the type
        // also decides how keys are made.
        const auto& [document, node] = m_lazy->at;
        const std::size_t count = document->childCount(node);
        for (std::size_t i = 0; i < count; ++i)
            if (document->type(document->childAt(node, i)) != Value::Type::Null) ++n;
        return n;
    }
    if (auto d = m_value->asDictionary()) {
        for (const auto& [k, v] : *d)
            if (!v.isNull()) ++n;
    } else if (auto a = m_value->asArray()) {
        for (const auto& v : *a)
            if (!v.isNull()) ++n;
    }
    return n;
}

std::vector<DataSnapshot> DataSnapshot::children() const {
    std::vector<DataSnapshot> out;
    if (m_lazy) {
        const auto& [document, node] = m_lazy->at;
        const auto type = document->type(node);
        if (type != Value::Type::Dictionary && type != Value::Type::Array) return out;
        const std::size_t count = document->childCount(node);
        for (std::size_t i = 0; i < count; ++i) {
            const auto child = document->childAt(node, i);
            if (document->type(child) == Value::Type::Null) continue;
            // An array child keeps its original index as its key, even when null entries before it
            // were skipped: [5, null, 7] gives the keys "0" and "2".
            std::string key =
                type == Value::Type::Dictionary ? std::string(document->keyAt(node, i)) : std::to_string(i);
            out.emplace_back(DatabasePath::join(m_path, key), DocumentNode{document, child});
        }
        // The document keeps a dictionary's keys in byte order; children come in key order.
        if (type == Value::Type::Dictionary)
            std::stable_sort(out.begin(), out.end(), [](const DataSnapshot& x, const DataSnapshot& y) {
                return keyLess(x.key(), y.key());
            });
        return out;
    }
    if (auto d = m_value->asDictionary()) {
        for (const auto& [k, v] : *d)
            if (!v.isNull()) out.emplace_back(DatabasePath::join(m_path, k), v);
        // The sort uses keyLess so that this form lists children in the same order as the document
        // form above.
        std::stable_sort(out.begin(), out.end(), [](const DataSnapshot& x, const DataSnapshot& y) {
            return keyLess(x.key(), y.key());
        });
    } else if (auto a = m_value->asArray()) {
        for (std::size_t i = 0; i < a->size(); ++i)
            if (!(*a)[i].isNull()) out.emplace_back(DatabasePath::join(m_path, std::to_string(i)), (*a)[i]);
    }
    return out;
}

DataSnapshot DataSnapshot::childSnapshot(const std::string& path) const {
    auto normal = DatabasePath::normalize(path);
    // A path that cannot be normalized gives a null snapshot that keeps this snapshot's own path,
    // since there is no valid child path to join.
    if (!normal) return DataSnapshot(m_path, Value());
    if (m_lazy) {
        auto found = m_lazy->at.descendant(*normal);
        // A missing child still gets its full path, so the caller can tell which node was absent.
        if (!found) return DataSnapshot(DatabasePath::join(m_path, *normal), Value());
        return DataSnapshot(DatabasePath::join(m_path, *normal), std::move(*found));
    }
    return DataSnapshot(DatabasePath::join(m_path, *normal), DatabasePath::valueAt(*m_value, *normal));
}

bool DataSnapshot::sameData(const DataSnapshot& other) const {
    // The two identity checks come first because they cost nothing. The comparison at the end
    // calls value(), which builds any document node on either side that has not been built yet.
    if (m_lazy && other.m_lazy && m_lazy->at == other.m_lazy->at) return true;
    if (!m_lazy && !other.m_lazy && m_value == other.m_value) return true;
    return value() == other.value();
}

} // namespace platform::services
