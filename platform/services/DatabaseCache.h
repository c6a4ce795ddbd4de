#pragma once
// The realtime database's offline persistence: the last known value of every path that was
// read, kept in one JSON file (written atomically after each change) and served when the
// backend cannot answer. A newer value of a path replaces what is cached below it and is
// written into a cached ancestor, so the cache never answers with an older value than one
// it has seen. A broken file is set aside with a warning and the cache starts empty.
//
// Beside the file, a small index holds a digest of each node as written. While the file is as
// the index knows it, the file is read only when a node is looked up or changed: a server's
// delivery that matches a node's digest (every launch delivers the same catalogue) is answered
// from the index, so a large cached catalogue is not parsed again at each launch. (The bundled
// snapshot's answers are never stored here, so with it neither file is read at launch.)

#include "platform/foundation/Value.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::services {

class DatabaseCache {
public:
    explicit DatabaseCache(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }
    // The cached value of `path` (null: known not to exist), or nullopt when unknown.
    std::optional<foundation::Value> lookup(const std::string& path) const;
    // Records the value of `path` and writes the file (not when the cache already holds
    // that very value). False when the write failed.
    bool store(const std::string& path, const foundation::Value& value);

    // The index's file beside `file`.
    static std::filesystem::path indexFile(const std::filesystem::path& file);

private:
    void load() const;
    void loadOnce() const;
    bool readIndex();
    bool save() const;

    std::filesystem::path m_file;
    mutable bool m_loaded = false;
    mutable std::map<std::string, foundation::Value> m_nodes; // path -> value
    // path -> digest of that node as in the file, when the file is not read yet.
    std::map<std::string, std::string> m_digests;
};

} // namespace platform::services
