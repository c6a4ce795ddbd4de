#pragma once
// The SQLite file behind a context: one file per model, in write-ahead-log mode, with a
// table per concrete entity holding every attribute of that entity (inherited ones too)
// in a typed column, plus "Z_PK", the row's key. A fetch of an entity with its
// sub-entities reads each of their tables. The file records the model's version
// (PRAGMA user_version) and its name and digest (table "Z_METADATA").
//
// Opening never destroys a file it cannot use. A damaged file, a file written by a newer
// version of the model, or a file of another model is closed without being written,
// renamed next to itself ("<name>.damaged-<UTC time>", "<name>.newer-<UTC time>" or
// "<name>.incompatible-<UTC time>", its -wal and -shm along with it), logged, and an
// empty store is created in its place. A file that records this very model but lacks
// one of its tables or columns counts as damaged. An older file of the same model is
// migrated: missing tables and columns are added.
//
// All values travel as bound parameters; table and column names come from the model only.
// Main thread only.

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/SqliteStatement.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::store {

class PersistentStore {
public:
    struct Row {
        std::int64_t rowID = 0;
        std::vector<foundation::Value> values; // stored forms, one per attribute of the entity
    };
    struct Condition {
        int index;               // attribute slot
        foundation::Value value; // stored form; null matches unset
    };
    struct Order {
        int index;
        bool ascending;
    };

    enum class Mode {
        ReadWrite,
        // For a folder that cannot be written to: an existing file of the current model is
        // read and never changed (nothing is moved, migrated or created); every write fails.
        ReadOnly,
    };

    // nullptr with a message when the file can be neither used nor replaced (no permission,
    // disk full, the path is a folder, an invalid model), or, read-only, not read as it is.
    static std::unique_ptr<PersistentStore> open(std::shared_ptr<ManagedObjectModel> model,
                                                 const std::filesystem::path& path,
                                                 std::string* error = nullptr, Mode mode = Mode::ReadWrite);
    // Where the app keeps a model's file: <sandbox>/Library/Application Support/<model>.sqlite.
    static std::filesystem::path defaultPath(const std::string& modelName);
    // Renames a store file (and its -wal and -journal companions) to
    // "<name>.<label>-<UTC time>" next to itself, untouched; its -shm (an index SQLite
    // rebuilds from the log) and an empty -wal (one made by opening the file) are removed. The new path, or
    // nullopt with `error` set when the file could not be moved.
    static std::optional<std::filesystem::path>
    moveAside(const std::filesystem::path& path, const std::string& label, std::string* error = nullptr);
    // The files once moved aside from `path` that still lie beside it.
    static std::vector<std::filesystem::path> filesMovedAside(const std::filesystem::path& path);
    // Why a file was moved aside, as its name says; nullopt for a name of another form.
    enum class AsideReason { Damaged, Newer, Incompatible };
    static std::optional<AsideReason> movedAsideReason(const std::filesystem::path& moved);

    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    const ManagedObjectModel& model() const { return *m_model; }
    const std::filesystem::path& path() const { return m_path; }
    // Where an unusable file found at path() was moved to; empty when none was.
    const std::filesystem::path& movedAsidePath() const { return m_movedAside; }
    bool isReadOnly() const { return m_readOnly; }

    // Rows of exactly this entity (not its sub-entities) matching every condition, in
    // order, at most `limit` (0 = all).
    bool select(const EntityDescription& entity, const std::vector<Condition>& conditions,
                const std::vector<Order>& order, std::size_t limit, std::vector<Row>& out,
                std::string* error = nullptr);

    bool beginTransaction(std::string* error = nullptr);
    bool commitTransaction(std::string* error = nullptr);
    void rollbackTransaction();

    // The new row's key.
    std::optional<std::int64_t> insertRow(const EntityDescription& entity,
                                          const std::vector<foundation::Value>& values,
                                          std::string* error = nullptr);
    bool updateRow(const EntityDescription& entity, std::int64_t rowID,
                   const std::vector<foundation::Value>& values, const std::vector<int>& changed,
                   std::string* error = nullptr);
    bool deleteRow(const EntityDescription& entity, std::int64_t rowID, std::string* error = nullptr);

    // Closes the file (checkpointing the log); later calls fail.
    void close();

private:
    enum class Verdict { Ready, Damaged, Newer, Incompatible, Failed };
    PersistentStore(std::shared_ptr<ManagedObjectModel> model, std::filesystem::path path);
    Verdict prepareFile(std::string& reason);
    Verdict inspectSchema(std::int64_t fileVersion, std::string& reason);
    bool createSchema(std::string& reason);
    SqliteStatement* statement(const std::string& sql, std::string* error);
    bool bind(SqliteStatement& stmt, int index, const AttributeDescription& attribute,
              const foundation::Value& value);

    std::shared_ptr<ManagedObjectModel> m_model;
    std::filesystem::path m_path;
    std::filesystem::path m_movedAside;
    bool m_schemaCurrent = false;
    bool m_readOnly = false;
    SqliteDatabase m_db;
    std::unordered_map<std::string, SqliteStatement> m_statements; // destroyed before m_db
};

} // namespace platform::store
