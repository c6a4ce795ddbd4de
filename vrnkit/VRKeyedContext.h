#pragma once
// One shared object-store context per key. `contextForKey("CoreDataModels")` opens, on
// first use, the store of the model registered under that name, in
// <sandbox>/Library/Application Support/<key>.sqlite, and answers the same context on
// every later call. When the sandbox root changes (tests, a new host) the contexts of the
// old sandbox are dropped and the next call opens the new sandbox's store.
//
// Contexts are used on the main thread; the registry itself is thread-safe.

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace vrnkit {

class VRKeyedContext {
public:
    using ContextPtr = std::shared_ptr<platform::store::ManagedObjectContext>;
    using ModelFactory = std::function<std::shared_ptr<platform::store::ManagedObjectModel>()>;

    static VRKeyedContext& sharedInstance();

    // The model opened for `name`. Registering again replaces the factory for later opens.
    static void registerModel(const std::string& name, ModelFactory factory);
    // Asked when the store file of `name` is found empty (zero bytes): true means the store
    // did not start empty (its data was lost), so the empty file is moved aside as a
    // damaged one would be and reported, instead of being taken for a new store.
    static void setEmptyStoreCheck(const std::string& name, std::function<bool()> storeHadData);
    static bool isModelRegistered(const std::string& name);
    // Whether a store file may be written where it lies; nullopt when it may, else why not.
    // By default the folder (and an existing file) must pass access(W_OK), which a read-only
    // file system fails for every user. Tests replace it to play a folder that refuses writes;
    // an empty function restores the default.
    using WritableCheck = std::function<std::optional<std::string>(const std::filesystem::path& storePath)>;
    static void setWritableCheck(WritableCheck check);
    // The check above for any file the app would write: nullopt when `path` (or, while it does
    // not exist, its folder) may be written, else why not.
    static std::optional<std::string> writableReason(const std::filesystem::path& path);

    // The context for `key`; nullptr (logged) when no model of that name is registered or
    // its store cannot be opened. Where the store cannot be written (see setWritableCheck)
    // an existing store is opened for reading only: it is listed as it is and every save
    // fails.
    ContextPtr contextForKey(const std::string& key);
    // Why this sandbox's store of `key` cannot be written (opened read-only, or not at all
    // because of that); nullopt when it can or is not open yet.
    std::optional<std::string> readOnlyReasonForKey(const std::string& key);
    // Why this sandbox's store of `key` could not be opened at all (nothing of it can be read
    // or written: a folder where the file should be, a file that cannot be read); nullopt
    // when it is open or not tried yet.
    std::optional<std::string> unopenedReasonForKey(const std::string& key);
    // Makes pending inserts, changes and deletions durable. False, with the reason in
    // `error` and logged, when the save failed; the changes then stay pending.
    bool saveContext(const ContextPtr& context, std::string* error = nullptr);
    // Drops every context (the files close once nothing holds their objects).
    void reset();
    // Where the store file of `key` was moved when this sandbox's context was opened
    // because it could not be used (damaged, newer, of another model, or emptied); empty
    // when the file was used as it was or the context is not open yet.
    std::filesystem::path movedAsidePathForKey(const std::string& key);
    // True once this sandbox's context of `key` is open on a store file that was there
    // before, not empty, and used as it was: its rows then speak for everything saved.
    bool openedStoreAsFoundForKey(const std::string& key);

    static std::filesystem::path storePathForKey(const std::string& key);

private:
    VRKeyedContext() = default;
    std::mutex m_mutex;
    std::map<std::string, ContextPtr> m_contexts;
    std::map<std::string, std::filesystem::path> m_movedAside;
    std::set<std::string> m_openedAsFound;
    std::map<std::string, std::string> m_readOnly;
    std::map<std::string, std::string> m_unopened;
    std::uint64_t m_sandboxGeneration = 0;
};

} // namespace vrnkit
