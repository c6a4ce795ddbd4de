#pragma once
// The realtime database's offline persistence: the last known value of every path that was
// read, kept in one JSON file (written atomically after each change) and served when the
// backend cannot answer. A newer value of a path replaces what is cached below it and is
// written into a cached ancestor, so the cache never answers with an older value than one
// it has seen. A broken file is set aside with a warning and the cache starts empty.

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

private:
    void load();
    bool save() const;

    std::filesystem::path m_file;
    std::map<std::string, foundation::Value> m_nodes; // path -> value
};

} // namespace platform::services
