#include "platform/services/DatabaseCache.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DatabasePath.h"

namespace platform::services {

using namespace platform::foundation;

DatabaseCache::DatabaseCache(std::filesystem::path file) : m_file(std::move(file)) {
    load();
}

void DatabaseCache::load() {
    std::error_code ec;
    if (m_file.empty() || !std::filesystem::exists(m_file, ec)) return;
    std::string error;
    auto bytes = Sandbox::readFile(m_file, &error);
    auto doc = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    Value* nodes = nullptr;
    if (doc)
        if (auto* top = doc->asDictionary())
            if (auto it = top->find("nodes"); it != top->end()) nodes = &it->second;
    if (!doc || (*doc)["version"].toInt() != 1 || !nodes || !nodes->isDictionary()) {
        auto aside = m_file;
        aside += ".corrupt";
        std::filesystem::rename(m_file, aside, ec);
        log::warning("RealtimeDatabase: the offline cache cannot be read; starting with an empty cache");
        return;
    }
    // Taken out of the document rather than copied: a cached catalogue can be large.
    for (auto& [path, value] : *nodes->asDictionary()) {
        auto normal = DatabasePath::normalize(path);
        if (normal && *normal == path) m_nodes[path] = std::move(value);
    }
}

bool DatabaseCache::save() const {
    if (m_file.empty()) return true;
    Dictionary nodes;
    for (const auto& [path, value] : m_nodes)
        nodes[path] = value;
    Dictionary doc{{"version", Value(1)}, {"nodes", Value(std::move(nodes))}};
    std::string error;
    if (!Sandbox::writeFileAtomically(m_file, Json::serialize(Value(std::move(doc))), &error)) {
        log::error("RealtimeDatabase: cannot write the offline cache: " + error);
        return false;
    }
    return true;
}

std::optional<Value> DatabaseCache::lookup(const std::string& path) const {
    // The nearest cached ancestor (or the path itself) knows the node.
    std::string probe = path;
    while (true) {
        if (auto it = m_nodes.find(probe); it != m_nodes.end())
            return DatabasePath::valueAt(it->second, DatabasePath::relative(probe, path));
        if (probe.empty()) return std::nullopt;
        probe = DatabasePath::parent(probe);
    }
}

bool DatabaseCache::store(const std::string& path, const Value& value) {
    // A delivery of what is already known (every launch reads the same catalogue) changes
    // nothing: the file, which may hold a large catalogue, is not written again.
    if (auto known = lookup(path); known && *known == value) return true;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (it->first != path && DatabasePath::contains(path, it->first))
            it = m_nodes.erase(it); // covered by the newer value
        else
            ++it;
    }
    bool covered = false;
    for (auto& [cached, tree] : m_nodes) {
        if (cached != path && DatabasePath::contains(cached, path)) {
            DatabasePath::setValueAt(tree, DatabasePath::relative(cached, path), value);
            covered = true;
        }
    }
    if (!covered || m_nodes.count(path)) m_nodes[path] = value;
    return save();
}

} // namespace platform::services
