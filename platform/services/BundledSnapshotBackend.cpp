#include "platform/services/BundledSnapshotBackend.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DatabasePath.h"

#include <condition_variable>
#include <utility>
#include <vector>

namespace platform::services {

using namespace platform::foundation;

struct BundledSnapshotBackend::State {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    Value tree;
    bool loaded = false;
    std::string error;
    std::vector<std::pair<std::string, std::function<void(DatabaseBackendResult)>>> waiting;
};

namespace {

void readDocument(const std::filesystem::path& file, Value& tree, bool& loaded, std::string& error) {
    auto bytes = file.empty() ? std::nullopt : Sandbox::readFile(file, &error);
    if (file.empty()) error = "the file is missing";
    auto parsed = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    if (!parsed) {
        log::error("RealtimeDatabase: the bundled snapshot " + file.filename().string() +
                   " cannot be read (" + error + "); starting with an empty database");
        return;
    }
    if (!parsed->isDictionary() && !parsed->isNull()) {
        error = "the document is not a JSON object";
        log::error("RealtimeDatabase: the bundled snapshot " + file.filename().string() +
                   " is not a JSON object; starting with an empty database");
        return;
    }
    tree = std::move(*parsed);
    loaded = true;
}

} // namespace

BundledSnapshotBackend::BundledSnapshotBackend(std::filesystem::path file)
    : m_file(std::move(file)), m_state(std::make_shared<State>()) {
    dispatch::global(dispatch::Priority::High).async([state = m_state, file = m_file] {
        Value tree;
        bool loaded = false;
        std::string error;
        readDocument(file, tree, loaded, error);
        decltype(state->waiting) waiting;
        {
            std::lock_guard lock(state->mutex);
            state->tree = std::move(tree);
            state->loaded = loaded;
            state->error = std::move(error);
            state->done = true;
            waiting.swap(state->waiting);
        }
        state->ready.notify_all();
        // The tree never changes once read, so answers need no lock.
        for (auto& [path, done] : waiting)
            done({true, DatabasePath::valueAt(state->tree, path), {}});
    });
}

const BundledSnapshotBackend::State& BundledSnapshotBackend::loaded() const {
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return m_state->done; });
    return *m_state;
}

bool BundledSnapshotBackend::loadedSuccessfully() const {
    return loaded().loaded;
}

const std::string& BundledSnapshotBackend::loadError() const {
    return loaded().error;
}

std::shared_ptr<BundledSnapshotBackend> BundledSnapshotBackend::fromMainBundle() {
    return std::make_shared<BundledSnapshotBackend>(Bundle::main().pathForResource(kResourceName, "json"));
}

void BundledSnapshotBackend::read(const std::string& path, std::function<void(DatabaseBackendResult)> done) {
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->done) {
            m_state->waiting.emplace_back(path, std::move(done));
            return;
        }
    }
    // The tree never changes once read, so reads need no lock.
    done({true, DatabasePath::valueAt(m_state->tree, path), {}});
}

std::string BundledSnapshotBackend::description() const {
    return "bundled snapshot " + m_file.filename().string();
}

} // namespace platform::services
