#pragma once
// The database that ships with the app: one JSON document (resources/RealtimeDatabase.json)
// read once, on a worker thread from the moment the backend is made: a large catalogue
// takes a while to parse, which the launch does not wait for. Reads asked meanwhile are
// answered when it is read. Every answer is given on a worker thread, where the node's Value
// is built, never on the thread that asked. The document is kept in its compact form (JsonDocument): a read
// builds the Value of the node asked for, and a key range builds only the children in it. A document that is
// missing or broken gives an empty database and a logged error; it never fails a read.
// A large document is read from its text once: its compact form is saved in the sandbox's caches
// and mapped from there at later launches, for as long as the file keeps its size and time.

#include "platform/services/DatabaseBackend.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace platform::services {

class BundledSnapshotBackend : public DatabaseBackend {
public:
    static constexpr const char* kResourceName = "RealtimeDatabase";

    // Documents from this size up are saved in their compact form in the sandbox's caches once
    // read, and mapped from there while the file stays the same.
    static constexpr std::uint64_t kCacheFromBytes = 4ull << 20;

    explicit BundledSnapshotBackend(std::filesystem::path file,
                                    std::uint64_t cacheFromBytes = kCacheFromBytes);
    // The main bundle's "RealtimeDatabase.json".
    static std::shared_ptr<BundledSnapshotBackend> fromMainBundle();

    void read(const std::string& path, std::function<void(DatabaseBackendResult)> done) override;
    void readKeyRange(const std::string& path, const DatabaseKeyRange& range,
                      std::function<void(DatabaseBackendResult)> done) override;
    // Answers with the node in the document: nothing is built until the reader asks.
    void readInPlace(const std::string& path, std::function<void(DatabaseBackendResult)> done) override;
    std::string description() const override;
    bool answersOffline() const override { return true; }

    // Both wait for the document to be read.
    bool loadedSuccessfully() const;
    const std::string& loadError() const;

private:
    struct State;
    const State& loaded() const;
    // Runs `reply` once the document is read (at once when it is).
    void answer(std::function<void(const std::shared_ptr<const State>&)> reply);
    std::filesystem::path m_file;
    std::shared_ptr<State> m_state; // shared with the worker reading the document
};

} // namespace platform::services
