/*
 * Opens one object-store context per key on first request and hands the same one out afterwards.
 * Models, empty-store checks and the writable check live in file-level registries under
 * modelsMutex, while open contexts and what was learned on opening them are instance state under
 * m_mutex. That state belongs to one sandbox generation: contextForKey drops it when the
 * generation changes, and the query methods answer as if nothing were known until then. A model
 * has to be registered under a key before its context is asked for.
 */
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/store/PersistentStore.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vrnkit {

namespace log = platform::foundation::log;
using platform::foundation::Sandbox;

namespace {
// Guards the three registries below. contextForKey takes it while holding m_mutex, so code holding
// this one must not go on to take m_mutex.
std::mutex& modelsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, VRKeyedContext::ModelFactory>& models() {
    static std::map<std::string, VRKeyedContext::ModelFactory> m;
    return m;
}
std::map<std::string, std::function<bool()>>& emptyStoreChecks() {
    static std::map<std::string, std::function<bool()>> m;
    return m;
}
VRKeyedContext::WritableCheck& writableCheck() {
    static VRKeyedContext::WritableCheck check;
    return check;
}

// Returns why the store cannot be written, or nullopt when it can. The folder must be writable
// even if the file is; a store that does not exist yet is judged by its folder alone.
std::optional<std::string> storeWritableByAccess(const std::filesystem::path& path) {
    auto refused = [](const std::filesystem::path& p) -> std::optional<std::string> {
        if (::access(p.c_str(), W_OK) == 0) return std::nullopt;
        return p.string() + " cannot be written to (" + std::strerror(errno) + ")";
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        if (auto why = refused(path)) return why;
    return refused(path.parent_path());
}
} // namespace

std::optional<std::string> VRKeyedContext::writableReason(const std::filesystem::path& path) {
    WritableCheck check;
    {
        std::lock_guard lock(modelsMutex());
        // The check is copied so that it runs without modelsMutex held and may itself use the
        // registries.
        check = writableCheck();
    }
    return check ? check(path) : storeWritableByAccess(path);
}

void VRKeyedContext::setWritableCheck(WritableCheck check) {
    std::lock_guard lock(modelsMutex());
    writableCheck() = std::move(check);
}

std::optional<std::string> VRKeyedContext::readOnlyReasonForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    // Reasons recorded for an earlier sandbox say nothing about the present one. They are ignored
    // here and cleared by the next contextForKey.
    if (Sandbox::generation() != m_sandboxGeneration) return std::nullopt;
    auto it = m_readOnly.find(key);
    if (it == m_readOnly.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> VRKeyedContext::unopenedReasonForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    if (Sandbox::generation() != m_sandboxGeneration) return std::nullopt;
    auto it = m_unopened.find(key);
    if (it == m_unopened.end()) return std::nullopt;
    return it->second;
}

VRKeyedContext& VRKeyedContext::sharedInstance() {
    static VRKeyedContext instance;
    return instance;
}

// Replacing a factory does not affect a context that is already open; the new one is used when the
// key is next opened.
void VRKeyedContext::registerModel(const std::string& name, ModelFactory factory) {
    std::lock_guard lock(modelsMutex());
    models()[name] = std::move(factory);
}

// The check should tell whether data belonging to the store exists elsewhere. It is asked only
// when the store file is present with zero bytes.
void VRKeyedContext::setEmptyStoreCheck(const std::string& name, std::function<bool()> storeHadData) {
    std::lock_guard lock(modelsMutex());
    emptyStoreChecks()[name] = std::move(storeHadData);
}

bool VRKeyedContext::isModelRegistered(const std::string& name) {
    std::lock_guard lock(modelsMutex());
    return models().count(name) != 0;
}

std::filesystem::path VRKeyedContext::storePathForKey(const std::string& key) {
    return platform::store::PersistentStore::defaultPath(key);
}

// Returns the cached context, or opens the store: for reading only if its place refuses writes,
// otherwise after setting aside links and a wrongly emptied file. Gives null for an unknown model
// or a store that cannot be opened. m_mutex is held throughout, so two threads asking for one key
// cannot open it twice.
VRKeyedContext::ContextPtr VRKeyedContext::contextForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto generation = Sandbox::generation();
    if (generation != m_sandboxGeneration) {
        m_contexts.clear();
        m_movedAside.clear();
        m_openedAsFound.clear();
        m_readOnly.clear();
        m_unopened.clear();
        m_sandboxGeneration = generation;
    }
    // The test is for the entry, not for a non-null context, because a failed read-only opening is
    // remembered as null.
    if (auto it = m_contexts.find(key); it != m_contexts.end()) return it->second;

    ModelFactory factory;
    std::function<bool()> storeHadData;
    WritableCheck writable;
    {
        // Copies are taken so that the factory and the checks run after modelsMutex is released.
        std::lock_guard modelsLock(modelsMutex());
        if (auto it = models().find(key); it != models().end()) factory = it->second;
        if (auto it = emptyStoreChecks().find(key); it != emptyStoreChecks().end()) storeHadData = it->second;
        writable = writableCheck();
    }
    if (!factory) {
        log::error("VRKeyedContext: no model named " + key);
        return nullptr;
    }
    auto path = storePathForKey(key);
    // This has to come before any step that moves or creates files. The outcome is cached, so a
    // folder that becomes writable later is noticed only after reset or a sandbox change.
    if (auto refused = writable ? writable(path) : storeWritableByAccess(path)) {
        // Nothing can be saved here now; what was saved can still be shown. Nothing is
        // moved or created, so the folder stays exactly as found.
        m_readOnly[key] = *refused;
        log::warning("VRKeyedContext: the store " + key + " is opened for reading only: " + *refused);
        std::string error;
        auto context = platform::store::ManagedObjectContext::open(
            factory(), path, &error, platform::store::PersistentStore::Mode::ReadOnly);
        if (!context) {
            log::error("VRKeyedContext: the store " + key + " cannot be read: " + error);
            m_unopened[key] = error;
        }
        // Kept even when there is none, so the folder is not tried again on every call.
        m_contexts[key] = context;
        return context;
    }
    std::filesystem::path movedAside;
    std::error_code ec;
    // Whether a store was there is asked of the app's own folders: a link on the way is set
    // aside first (as every fixed-name file's is), so a store seen through it is never taken
    // for the one this run opens, and the clean-up never trusts a fresh store's rows.
    Sandbox::setAsideLink(path);
    // Must be read before opening, since afterwards a store created by this run would look like
    // one that was found.
    const bool existedWithData =
        std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
    // The caller's check comes last, so it runs only for an existing file of zero bytes whose size
    // was read without error. A missing file is treated as a first start.
    if (storeHadData && std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) == 0 && !ec && storeHadData()) {
        std::string error;
        if (auto moved = platform::store::PersistentStore::moveAside(path, "damaged", &error)) {
            movedAside = *moved;
            log::warning("VRKeyedContext: the store " + key +
                         " was empty although its data exists; it was moved to " +
                         moved->filename().string());
        } else {
            log::error("VRKeyedContext: the emptied store " + key + " could not be moved aside: " + error);
            // Stopping here leaves the emptied file in place instead of opening it as a new store.
            return nullptr;
        }
    }
    std::string error;
    auto context = platform::store::ManagedObjectContext::open(factory(), path, &error);
    if (!context) {
        log::error("VRKeyedContext: the store " + key + " cannot be opened: " + error);
        // Unlike the read-only branch, no context is cached, so the next call tries again; the
        // reason stays readable until an attempt succeeds.
        m_unopened[key] = error;
        return nullptr;
    }
    m_unopened.erase(key);
    // Opening may move a store aside by itself; that path then replaces the one recorded above.
    if (!context->store().movedAsidePath().empty()) movedAside = context->store().movedAsidePath();
    if (!movedAside.empty()) m_movedAside[key] = movedAside;
    // Only a store with content that stayed in place counts. A new file, a zero-byte one or a
    // replacement for a moved store does not, nor does one opened for reading only.
    if (existedWithData && movedAside.empty()) m_openedAsFound.insert(key);
    m_contexts[key] = context;
    return context;
}

// `error` may be null; the failure is logged either way, except for a missing context, which is
// reported only through `error`.
bool VRKeyedContext::saveContext(const ContextPtr& context, std::string* error) {
    if (!context) {
        if (error) *error = "no context";
        return false;
    }
    std::string message;
    if (context->save(&message)) return true;
    log::error("VRKeyedContext: " + message);
    if (error) *error = message;
    return false;
}

std::filesystem::path VRKeyedContext::movedAsidePathForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    if (Sandbox::generation() != m_sandboxGeneration) return {};
    auto it = m_movedAside.find(key);
    return it == m_movedAside.end() ? std::filesystem::path() : it->second;
}

// False also means the key has not been opened yet, so call contextForKey first.
bool VRKeyedContext::openedStoreAsFoundForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    return Sandbox::generation() == m_sandboxGeneration && m_openedAsFound.count(key) != 0;
}

// Forgets the opened stores without saving them. Registered models and checks are kept, so the
// next contextForKey opens each store afresh.
void VRKeyedContext::reset() {
    std::lock_guard lock(m_mutex);
    m_contexts.clear();
    m_movedAside.clear();
    m_openedAsFound.clear();
    m_readOnly.clear();
    m_unopened.clear();
    m_sandboxGeneration = Sandbox::generation();
}

} // namespace vrnkit
