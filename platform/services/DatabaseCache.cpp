#include "platform/services/DatabaseCache.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DatabasePath.h"

namespace platform::services {

using namespace platform::foundation;

namespace {
std::string digestOf(const Value& value) {
    const std::string text = Json::serialize(value);
    return std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>{}(text));
}
// What tells the file the index was written for from any other: its size and time.
std::optional<std::string> fileStamp(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}
} // namespace

DatabaseCache::DatabaseCache(std::filesystem::path file) : m_file(std::move(file)) {
    if (!readIndex()) loadOnce();
}

std::filesystem::path DatabaseCache::indexFile(const std::filesystem::path& file) {
    auto index = file;
    index += ".index";
    return index;
}

bool DatabaseCache::readIndex() {
    if (m_file.empty()) return false;
    std::error_code ec;
    const auto index = indexFile(m_file);
    if (!std::filesystem::exists(index, ec)) return false;
    auto bytes = Sandbox::readFile(index, nullptr);
    auto doc = bytes ? Json::parse(*bytes, nullptr) : std::nullopt;
    const auto stamp = fileStamp(m_file);
    if (!doc || !stamp || (*doc)["version"].toInt() != 1 || !((*doc)["file"] == Value(*stamp))) return false;
    const auto* digests = (*doc)["nodes"].asDictionary();
    if (!digests) return false;
    for (const auto& [path, digest] : *digests) {
        if (!digest.isString()) return false;
        m_digests[path] = digest.toString();
    }
    return true;
}

void DatabaseCache::loadOnce() const {
    if (m_loaded) return;
    m_loaded = true;
    load();
}

void DatabaseCache::load() const {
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
    // The old index goes first: a file written without its index is read whole next time.
    std::error_code ec;
    std::filesystem::remove(indexFile(m_file), ec);
    Dictionary nodes;
    Dictionary digests;
    for (const auto& [path, value] : m_nodes) {
        nodes[path] = value;
        digests[path] = Value(digestOf(value));
    }
    Dictionary doc{{"version", Value(1)}, {"nodes", Value(std::move(nodes))}};
    std::string error;
    if (!Sandbox::writeFileAtomically(m_file, Json::serialize(Value(std::move(doc))), &error)) {
        log::error("RealtimeDatabase: cannot write the offline cache: " + error);
        return false;
    }
    if (auto stamp = fileStamp(m_file)) {
        Dictionary index{
            {"version", Value(1)}, {"file", Value(*stamp)}, {"nodes", Value(std::move(digests))}};
        // Without an index the file is only read sooner: not worth an error.
        if (!Sandbox::writeFileAtomically(indexFile(m_file), Json::serialize(Value(std::move(index))),
                                          &error))
            log::warning("RealtimeDatabase: cannot write the offline cache's index: " + error);
    }
    return true;
}

std::optional<Value> DatabaseCache::lookup(const std::string& path) const {
    loadOnce();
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
    if (!m_loaded)
        if (auto it = m_digests.find(path); it != m_digests.end() && it->second == digestOf(value))
            return true;
    if (auto known = lookup(path); known && *known == value) return true;
    m_digests.clear(); // the file is read now: the nodes answer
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
