#pragma once
// Where the realtime database's data lives. A backend answers one read of a path, from
// any thread, exactly once. `ok` with a null value means "the node does not exist"; not
// ok means the backend could not answer (offline, server error), and the client then
// serves its offline cache.

#include "platform/foundation/Value.h"
#include "platform/services/DataSnapshot.h"
#include "platform/services/DatabaseKeyRange.h"

#include <functional>
#include <string>

namespace platform::services {

struct DatabaseBackendResult {
    bool ok = false;
    foundation::Value value;
    std::string error;
    // An answer of readInPlace: the node in the backend's own document, in place of `value`.
    std::optional<DocumentNode> node = std::nullopt;

    // The answer as a Value, whichever form it came in.
    foundation::Value takeValue() {
        if (node) return node->document->value(node->node);
        return std::move(value);
    }
};

class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;
    virtual void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) = 0;
    // One read of the children of `path` within `range`, answered in the range's shape
    // (DatabaseKeyRange::select). This form reads the node and selects locally; a backend
    // that can ask its server for the range alone does so.
    virtual void readKeyRange(const std::string& path, const DatabaseKeyRange& range,
                              std::function<void(DatabaseBackendResult)> done) {
        read(path, [range, done = std::move(done)](DatabaseBackendResult result) {
            if (result.ok) result.value = range.select(result.value);
            done(std::move(result));
        });
    }
    // One read of `path` whose answer may be a node of a document the backend keeps and
    // never changes (`node`), for the client to read in place; otherwise as read().
    virtual void readInPlace(const std::string& path, std::function<void(DatabaseBackendResult)> done) {
        read(path, std::move(done));
    }
    // For log lines; never holds credentials.
    virtual std::string description() const = 0;
    // Whether the data lives on this machine and never changes (a snapshot shipped with the
    // app): every read is answered offline too, so the client keeps no offline copy of it (a
    // copy of a large catalogue would be compared, written and read back at every launch).
    virtual bool answersOffline() const { return false; }
};

} // namespace platform::services
