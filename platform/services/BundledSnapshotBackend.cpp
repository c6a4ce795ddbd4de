#include "platform/services/BundledSnapshotBackend.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DatabasePath.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <utility>
#include <vector>

namespace platform::services {

using namespace platform::foundation;

struct BundledSnapshotBackend::State {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    // The document as read, kept compact: a read builds the Value of its own node only.
    std::optional<JsonDocument> document;
    bool loaded = false;
    std::string error;
    // Reads asked before the document was read, answered once it is.
    std::vector<std::function<void(const std::shared_ptr<const State>&)>> waiting;
};

namespace {

// What the document was read from, so that a saved copy is used only for that same file.
std::string stampOf(const std::filesystem::path& file, std::uint64_t cacheFrom) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < cacheFrom)
        return {};
    return std::to_string(st.st_size) + " bytes, modified " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ", file " + std::to_string(st.st_ino) + ", " + file.string();
}

std::optional<JsonDocument> parseDocument(const std::filesystem::path& file, std::string& error) {
    // Read in pieces: a large catalogue's text is never held whole beside its document.
    std::optional<JsonDocument> parsed;
    if (file.empty())
        error = "the file is missing";
    else if (!Sandbox::readInPieces(
                 file,
                 [&](const Sandbox::PieceReader& reader, std::uint64_t size) {
                     parsed = JsonDocument::parse(reader, &error, size);
                 },
                 &error))
        parsed.reset();
    return parsed;
}

std::optional<JsonDocument> readDocument(const std::filesystem::path& file,
                                         const std::filesystem::path& cacheFile, const std::string& stamp,
                                         bool& loaded, bool& parsedNow, std::string& error) {
    std::optional<JsonDocument> parsed;
    if (!stamp.empty()) {
        std::string why;
        std::error_code ec;
        if (std::filesystem::exists(cacheFile, ec)) {
            parsed = JsonDocument::map(cacheFile, stamp, &why);
            if (!parsed)
                log::info("RealtimeDatabase: the saved copy of " + file.filename().string() +
                          " is not used (" + why + "); reading the file");
        }
    }
    if (!parsed) {
        parsed = parseDocument(file, error);
        parsedNow = parsed.has_value();
    }
    if (!parsed) {
        log::error("RealtimeDatabase: the bundled snapshot " + file.filename().string() +
                   " cannot be read (" + error + "); starting with an empty database");
        return std::nullopt;
    }
    const auto type = parsed->type(parsed->root());
    if (type != Value::Type::Dictionary && type != Value::Type::Null) {
        error = "the document is not a JSON object";
        parsedNow = false;
        log::error("RealtimeDatabase: the bundled snapshot " + file.filename().string() +
                   " is not a JSON object; starting with an empty database");
        return std::nullopt;
    }
    loaded = true;
    return parsed;
}

// The node at `path` in the document, or nullopt when there is none.
std::optional<JsonDocument::Node> nodeAt(const JsonDocument& document, const std::string& path) {
    // The walk shared with the snapshots read in place; the document is not owned here.
    DocumentNode root{std::shared_ptr<const JsonDocument>(std::shared_ptr<const JsonDocument>(), &document),
                      document.root()};
    auto found = root.descendant(path);
    return found ? std::optional<JsonDocument::Node>(found->node) : std::nullopt;
}

Value valueAt(const std::optional<JsonDocument>& document, const std::string& path) {
    if (!document) return Value();
    auto node = nodeAt(*document, path);
    return node ? document->value(*node) : Value();
}

// The children of the node at `path` within `range`, only those built as Values.
Value rangeAt(const std::optional<JsonDocument>& document, const std::string& path,
              const DatabaseKeyRange& range) {
    if (!document) return Value();
    auto node = nodeAt(*document, path);
    if (!node) return Value();
    const auto type = document->type(*node);
    std::vector<std::pair<std::string, Value>> kept;
    for (std::size_t i = 0; i < document->childCount(*node); ++i) {
        const auto child = document->childAt(*node, i);
        if (document->type(child) == Value::Type::Null) continue;
        std::string key =
            type == Value::Type::Dictionary ? std::string(document->keyAt(*node, i)) : std::to_string(i);
        if (range.contains(key)) kept.emplace_back(std::move(key), document->value(child));
    }
    return DatabaseKeyRange::shaped(std::move(kept));
}

} // namespace

BundledSnapshotBackend::BundledSnapshotBackend(std::filesystem::path file, std::uint64_t cacheFromBytes)
    : m_file(std::move(file)), m_state(std::make_shared<State>()) {
    // A large document is saved, once read, in its compact form in the sandbox's caches, and
    // later launches map that copy instead of parsing the text again.
    std::filesystem::path cacheFile;
    if (!Sandbox::root().empty() && !m_file.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(m_file, ec).lexically_normal().string();
        char name[17];
        std::snprintf(name, sizeof name, "%016llx",
                      static_cast<unsigned long long>(std::hash<std::string>{}(absolute)));
        cacheFile =
            Sandbox::caches() / "DatabaseSnapshots" / (m_file.stem().string() + "-" + name + ".document");
    }
    dispatch::global(dispatch::Priority::High)
        .async([state = m_state, file = m_file, cacheFile, cacheFromBytes] {
            bool loaded = false, parsedNow = false;
            std::string error;
            const std::string stamp = cacheFile.empty() ? std::string() : stampOf(file, cacheFromBytes);
            auto document = readDocument(file, cacheFile, stamp, loaded, parsedNow, error);
            decltype(state->waiting) waiting;
            {
                std::lock_guard lock(state->mutex);
                state->document = std::move(document);
                state->loaded = loaded;
                state->error = std::move(error);
                state->done = true;
                waiting.swap(state->waiting);
            }
            state->ready.notify_all();
            // The document never changes once read, so answers need no lock.
            for (auto& reply : waiting)
                reply(state);
            // Saved after the waiting reads are answered: they need not wait for the disk.
            if (parsedNow && !stamp.empty()) {
                std::string why;
                if (!state->document->save(cacheFile, stamp, &why))
                    log::warning("RealtimeDatabase: the compact copy of " + file.filename().string() +
                                 " cannot be saved (" + why + "); it is read from its text at every launch");
            }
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

void BundledSnapshotBackend::answer(std::function<void(const std::shared_ptr<const State>&)> reply) {
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->done) {
            m_state->waiting.push_back(std::move(reply));
            return;
        }
    }
    // Answered on the pool, never on the caller's thread: building a large node's Value (a
    // catalogue's whole list) would otherwise hold up the main thread that asked. The
    // document never changes once read, so reads need no lock.
    dispatch::global(dispatch::Priority::High).async([state = m_state, reply = std::move(reply)] {
        reply(state);
    });
}

void BundledSnapshotBackend::read(const std::string& path, std::function<void(DatabaseBackendResult)> done) {
    answer([path, done = std::move(done)](const std::shared_ptr<const State>& state) {
        done({true, valueAt(state->document, path), {}});
    });
}

void BundledSnapshotBackend::readKeyRange(const std::string& path, const DatabaseKeyRange& range,
                                          std::function<void(DatabaseBackendResult)> done) {
    answer([path, range, done = std::move(done)](const std::shared_ptr<const State>& state) {
        done({true, rangeAt(state->document, path, range), {}});
    });
}

void BundledSnapshotBackend::readInPlace(const std::string& path,
                                         std::function<void(DatabaseBackendResult)> done) {
    answer([path, done = std::move(done)](const std::shared_ptr<const State>& state) {
        DatabaseBackendResult result{true, {}, {}};
        if (state->document) {
            // The snapshots hold the backend's state, so the document lives as long as they do.
            std::shared_ptr<const JsonDocument> document(state, &*state->document);
            result.node = DocumentNode{document, document->root()}.descendant(path);
        }
        // No node there: the answer is null, as read() gives.
        done(std::move(result));
    });
}

std::string BundledSnapshotBackend::description() const {
    return "bundled snapshot " + m_file.filename().string();
}

} // namespace platform::services
