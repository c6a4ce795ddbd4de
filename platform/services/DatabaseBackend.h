#pragma once
// Where the realtime database's data lives. A backend answers one read of a path, from
// any thread, exactly once. `ok` with a null value means "the node does not exist"; not
// ok means the backend could not answer (offline, server error), and the client then
// serves its offline cache.

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace platform::services {

struct DatabaseBackendResult {
    bool ok = false;
    foundation::Value value;
    std::string error;
};

class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;
    virtual void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) = 0;
    // For log lines; never holds credentials.
    virtual std::string description() const = 0;
};

} // namespace platform::services
