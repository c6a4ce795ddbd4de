/*
 * Serves database reads from a tree in memory, so that tests control the data and can see which
 * paths were asked for. One mutex guards the tree and the list of reads, as tests and background
 * work may reach them from different threads.
 */
#include "tests/support/FakeDatabaseBackend.h"

#include <sstream>

namespace tintora::testing {

using platform::foundation::Value;

namespace {
// Empty parts are dropped, so "/a//b/" gives "a", "b".
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}
} // namespace

void FakeDatabaseBackend::setTree(Value tree) {
    std::lock_guard lock(m_mutex);
    m_tree = std::move(tree);
}

void FakeDatabaseBackend::setNode(const std::string& path, Value value) {
    std::lock_guard lock(m_mutex);
    Value* node = &m_tree;
    // A path with no parts, such as "/", leaves node at the root, and the whole tree is replaced.
    for (const auto& part : split(path))
        node = &(*node)[part];
    *node = std::move(value);
}

void FakeDatabaseBackend::read(const std::string& path,
                               std::function<void(platform::services::DatabaseBackendResult)> done) {
    platform::services::DatabaseBackendResult result;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the failure check, so failed reads are listed too.
        m_reads.push_back(path);
        if (m_failing) {
            result.ok = false;
            result.error = "test database is offline";
        } else {
            const Value* node = &m_tree;
            for (const auto& part : split(path))
                node = &(*node)[part];
            result.ok = true;
            result.value = *node;
        }
    }
    // Called after the lock is released, so the callback may itself read or set nodes without
    // deadlock.
    done(result);
}

std::vector<std::string> FakeDatabaseBackend::readPaths() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

} // namespace tintora::testing
