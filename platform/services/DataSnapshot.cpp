#include "platform/services/DataSnapshot.h"

#include "platform/services/DatabasePath.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace platform::services {

using namespace platform::foundation;

namespace {

std::optional<long long> integerKey(const std::string& key) {
    if (key.empty() || key.size() > 11) return std::nullopt;
    long long v = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    // Only the canonical spelling counts as an integer ("007" and "-0" are text).
    if (std::to_string(v) != key) return std::nullopt;
    if (v < -2147483648LL || v > 2147483647LL) return std::nullopt;
    return v;
}

} // namespace

DataSnapshot::DataSnapshot(std::string path, Value value)
    : m_path(std::move(path)), m_value(std::make_shared<const Value>(std::move(value))) {}

DataSnapshot::DataSnapshot(std::string path, std::shared_ptr<const Value> value)
    : m_path(std::move(path)), m_value(value ? std::move(value) : std::make_shared<const Value>()) {}

std::string DataSnapshot::key() const {
    return DatabasePath::lastKey(m_path);
}

bool DataSnapshot::exists() const {
    if (m_value->isNull()) return false;
    if (m_value->isDictionary() || m_value->isArray()) return childrenCount() > 0;
    return true;
}

bool DataSnapshot::keyLess(const std::string& a, const std::string& b) {
    auto ia = integerKey(a), ib = integerKey(b);
    if (ia && ib) return *ia < *ib;
    if (ia || ib) return ia.has_value();
    return a < b;
}

std::size_t DataSnapshot::childrenCount() const {
    std::size_t n = 0;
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
    if (auto d = m_value->asDictionary()) {
        for (const auto& [k, v] : *d)
            if (!v.isNull()) out.emplace_back(DatabasePath::join(m_path, k), v);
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
    if (!normal) return DataSnapshot(m_path, Value());
    return DataSnapshot(DatabasePath::join(m_path, *normal), DatabasePath::valueAt(*m_value, *normal));
}

} // namespace platform::services
