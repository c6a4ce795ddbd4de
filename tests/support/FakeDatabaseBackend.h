#pragma once
// A realtime-database backend holding a JSON tree in memory. Reads answer at once with the
// node at the path (null when absent), or fail when `failing` is set.

#include "platform/foundation/Value.h"
#include "platform/services/DatabaseBackend.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tintora::testing {

class FakeDatabaseBackend : public platform::services::DatabaseBackend {
public:
    void setTree(platform::foundation::Value tree);
    // Sets the node at a slash-separated path, creating dictionaries on the way.
    void setNode(const std::string& path, platform::foundation::Value value);
    void setFailing(bool failing) { m_failing = failing; }

    void read(const std::string& path,
              std::function<void(platform::services::DatabaseBackendResult)> done) override;
    std::string description() const override { return "in-memory test database"; }

    std::vector<std::string> readPaths() const;

private:
    mutable std::mutex m_mutex;
    platform::foundation::Value m_tree;
    std::atomic<bool> m_failing{false};
    std::vector<std::string> m_reads;
};

} // namespace tintora::testing
