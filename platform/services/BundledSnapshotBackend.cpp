#include "platform/services/BundledSnapshotBackend.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DatabasePath.h"

namespace platform::services {

using namespace platform::foundation;

BundledSnapshotBackend::BundledSnapshotBackend(std::filesystem::path file) : m_file(std::move(file)) {
    std::string error;
    auto bytes = m_file.empty() ? std::nullopt : Sandbox::readFile(m_file, &error);
    if (m_file.empty()) error = "the file is missing";
    auto tree = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    if (!tree) {
        m_error = error;
        log::error("RealtimeDatabase: the bundled snapshot " + m_file.filename().string() +
                   " cannot be read (" + error + "); starting with an empty database");
        return;
    }
    if (!tree->isDictionary() && !tree->isNull()) {
        m_error = "the document is not a JSON object";
        log::error("RealtimeDatabase: the bundled snapshot " + m_file.filename().string() +
                   " is not a JSON object; starting with an empty database");
        return;
    }
    m_tree = std::move(*tree);
    m_loaded = true;
}

std::shared_ptr<BundledSnapshotBackend> BundledSnapshotBackend::fromMainBundle() {
    return std::make_shared<BundledSnapshotBackend>(Bundle::main().pathForResource(kResourceName, "json"));
}

void BundledSnapshotBackend::read(const std::string& path, std::function<void(DatabaseBackendResult)> done) {
    // The tree never changes after loading, so reads need no lock.
    done({true, DatabasePath::valueAt(m_tree, path), {}});
}

std::string BundledSnapshotBackend::description() const {
    return "bundled snapshot " + m_file.filename().string();
}

} // namespace platform::services
