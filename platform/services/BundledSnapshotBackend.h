#pragma once
// The database that ships with the app: one JSON document (resources/RealtimeDatabase.json)
// read once. A document that is missing or broken gives an empty database and a logged
// error; it never fails a read.

#include "platform/services/DatabaseBackend.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace platform::services {

class BundledSnapshotBackend : public DatabaseBackend {
public:
    static constexpr const char* kResourceName = "RealtimeDatabase";

    explicit BundledSnapshotBackend(std::filesystem::path file);
    // The main bundle's "RealtimeDatabase.json".
    static std::shared_ptr<BundledSnapshotBackend> fromMainBundle();

    void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) override;
    std::string description() const override;

    bool loadedSuccessfully() const { return m_loaded; }
    const std::string& loadError() const { return m_error; }

private:
    std::filesystem::path m_file;
    foundation::Value m_tree;
    bool m_loaded = false;
    std::string m_error;
};

} // namespace platform::services
