/*
 * Keeps the rows of a ManagedObjectModel's entities in one SQLite file, a table per concrete
 * entity. open() finalises the model, opens the file and has prepareFile() judge it, and that
 * verdict decides whether the store is used, refused, or renamed aside and replaced by an empty
 * one. prepareFile() reads first: inspectSchema() compares the file with the model and sets
 * m_schemaCurrent, and createSchema() writes only when that flag is false. Row methods build SQL
 * from the entity's attributes and run it through the statement cache in m_statements, which has
 * to be emptied before the database closes. Writes are meant to sit between beginTransaction() and
 * commitTransaction().
 */
#include "platform/store/PersistentStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace platform::store {

namespace fs = std::filesystem;
using foundation::Value;

namespace {

// Both names are part of the file format. If either changed, inspectSchema() would find existing
// stores incompatible and open() would move them aside.
constexpr const char* kKeyColumn = "Z_PK";
constexpr const char* kMetadataTable = "Z_METADATA";

// Table and column names cannot be bound as parameters, so they go into the SQL text in double
// quotes with inner quotes doubled: a"b becomes "a""b". Quoting also lets an entity carry the name
// of an SQL keyword, such as Order.
std::string quote(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The write version in a SQLite file's header (byte 18: 1 rollback journal, 2 write-ahead
// log); 0 when the header cannot be read.
int headerWriteVersion(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Nineteen bytes are just enough to reach index 18. A shorter file fails the read and yields
    // 0, which prepareFile() does not take for a newer format.
    char header[19] = {};
    if (!in.read(header, sizeof header)) return 0;
    // Going through unsigned char keeps bytes above 127 positive, so they still compare as greater
    // than 2.
    return static_cast<unsigned char>(header[18]);
}

std::string utcStamp() {
    // A file name for people looking at the folder, so it is the wall-clock time.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The stamp is 16 characters (eight digits, T, six digits, Z) and a terminator, so it fits
    // well within the buffer.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Appends to the whole name instead of replacing the extension, because SQLite looks for
// companions that way: x.sqlite goes with x.sqlite-wal.
fs::path withSuffix(const fs::path& path, const std::string& suffix) {
    return fs::path(path.string() + suffix);
}

// Renames the database and its companion files together; the main file first, so that a
// failure leaves everything where it was.
bool moveStoreFilesAside(const fs::path& path, const std::string& label, fs::path& moved,
                         std::string& error) {
    std::string base = path.string() + "." + label + "-" + utcStamp();
    fs::path target = base;
    std::error_code ec;
    // The stamp has a resolution of one second, so a second move within that second gets -1, then
    // -2 and so on. A leftover log also rules a name out, since SQLite would pair it with the file
    // moved there.
    for (int n = 1; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        error = "could not move the unusable store aside: " + ec.message();
        return false;
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        fs::path from = withSuffix(path, companion);
        if (!fs::exists(from, ec)) continue;
        // Opening a store in log mode makes an empty log and its index beside it even when
        // only reading: neither holds anything of the file's (the index is rebuilt from the
        // log whenever the file is opened), so they go rather than lie beside the copy.
        const bool holdsNothing =
            std::string_view(companion) == "-shm" ||
            (std::string_view(companion) == "-wal" && fs::file_size(from, ec) == 0 && !ec);
        // A log whose size could not be read does not count as empty, because ec is tested after
        // file_size() has set it. It is renamed like one with content.
        if (holdsNothing) {
            fs::remove(from, ec);
            continue;
        }
        // The companion takes the target's full name plus its own suffix, so SQLite still finds
        // the log or journal when the moved copy is opened.
        fs::rename(from, withSuffix(target, companion), ec);
        if (ec) {
            // Without its log the moved file could look older than it is: remove the stale
            // companion from the live path so the fresh store cannot pick it up.
            foundation::log::warning("Store companion " + from.filename().string() +
                                     " could not be moved: " + ec.message());
            fs::remove(from, ec);
        }
    }
    moved = target;
    return true;
}

// The stored form of a column read back, by the attribute's kind.
Value fromColumn(const SqliteStatement& stmt, int column, const AttributeDescription& attribute) {
    using CT = SqliteStatement::ColumnType;
    // SQLite types each value, not the column, so the type is asked for every row instead of being
    // inferred from the attribute.
    CT type = stmt.columnType(column);
    if (type == CT::Null) return Value();
    switch (attribute.type()) {
    case AttributeType::Binary:
    case AttributeType::Archived:
        // Text is accepted as well as a blob and is handed over as its raw bytes. A number in such
        // a column reads as unset.
        if (type == CT::Blob || type == CT::Text) return Value(stmt.columnBlob(column));
        return Value();
    case AttributeType::Date:
        // Dates are seconds since 1970, written by bind() as doubles. An integer is accepted too,
        // so a stored 86400 reads as one day after the epoch.
        if (type == CT::Integer || type == CT::Real)
            return Value(foundation::Date{stmt.columnDouble(column)});
        return Value();
    default:
        break;
    }
    // For the remaining kinds the value is first taken as SQLite holds it, and the attribute then
    // decides whether it fits its kind.
    Value raw;
    switch (type) {
    case CT::Integer:
        raw = Value(stmt.columnInt64(column));
        break;
    case CT::Real:
        raw = Value(stmt.columnDouble(column));
        break;
    case CT::Text:
        raw = Value(stmt.columnText(column));
        break;
    default:
        return Value();
    }
    // A value of another type (written by some other tool) reads as unset rather than as garbage.
    auto stored = attribute.storedValue(raw);
    return stored ? *stored : Value();
}

} // namespace

// Only records the model and path. The connection is made in open(), which hands out a store only
// after prepareFile() has found it ready.
PersistentStore::PersistentStore(std::shared_ptr<ManagedObjectModel> model, fs::path path)
    : m_model(std::move(model)), m_path(std::move(path)) {}

PersistentStore::~PersistentStore() {
    close();
}

// The model's name picks the file, so renaming a model leads to a different file. Pointing the
// renamed model at the old one would fail the name check in inspectSchema().
fs::path PersistentStore::defaultPath(const std::string& modelName) {
    return foundation::Sandbox::applicationSupport() / (modelName + ".sqlite");
}

// Does on request what open() does by itself for an unusable file. The store must be closed first,
// as SQLite does not expect its files to be renamed under an open connection. Use the labels
// damaged, newer or incompatible: a file with another label is not listed by filesMovedAside() and
// gets no reason from movedAsideReason().
std::optional<fs::path> PersistentStore::moveAside(const fs::path& path, const std::string& label,
                                                   std::string* error) {
    fs::path moved;
    std::string message;
    if (!moveStoreFilesAside(path, label, moved, message)) {
        if (error) *error = message;
        return std::nullopt;
    }
    return moved;
}

// Recovers the reason from the file name alone, so these labels must stay in step with those
// chosen in open() and listed in filesMovedAside().
std::optional<PersistentStore::AsideReason> PersistentStore::movedAsideReason(const fs::path& moved) {
    const std::string name = moved.filename().string();
    const std::pair<const char*, AsideReason> labels[] = {{".damaged-", AsideReason::Damaged},
                                                          {".newer-", AsideReason::Newer},
                                                          {".incompatible-", AsideReason::Incompatible}};
    for (const auto& [label, reason] : labels)
        if (name.find(label) != std::string::npos) return reason;
    return std::nullopt;
}

// Lists the moved databases lying beside the store, in whatever order the directory gives them.
// Companions are left out, so each copy appears once. If the folder cannot be read the list is
// empty, and an error partway ends it with what was found so far.
std::vector<fs::path> PersistentStore::filesMovedAside(const fs::path& path) {
    std::vector<fs::path> out;
    const std::string name = path.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        for (const char* label : {"damaged", "newer", "incompatible"})
            if (other.rfind(name + "." + label + "-", 0) == 0 && !other.ends_with("-wal") &&
                !other.ends_with("-shm") && !other.ends_with("-journal"))
                out.push_back(it->path());
    }
    return out;
}

// Statements go first, because SQLite does not fully close a connection that still has prepared
// statements. This also runs from the destructor after open() has already closed the database on a
// failure, so closing twice must stay harmless.
void PersistentStore::close() {
    m_statements.clear();
    m_db.close();
}

std::unique_ptr<PersistentStore> PersistentStore::open(std::shared_ptr<ManagedObjectModel> model,
                                                       const fs::path& path, std::string* error, Mode mode) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<PersistentStore> {
        if (error) *error = message;
        foundation::log::error("Store " + path.filename().string() + " cannot be opened: " + message);
        return nullptr;
    };
    std::string message;
    // The model is finalised before the file is touched, since the schema checks rely on resolved
    // entities, inherited attributes and the hash.
    if (!model || !model->finalize(&message)) return fail(model ? message : "no model");
    if (mode == Mode::ReadOnly) {
        std::unique_ptr<PersistentStore> store(new PersistentStore(model, path));
        store->m_readOnly = true;
        int code = 0;
        store->m_db = SqliteDatabase::openReadOnly(path.string(), &message, &code);
        if (!store->m_db.isOpen()) return fail(message);
        std::string reason;
        // In this mode any verdict but Ready is a plain failure. The file is neither moved nor
        // replaced, even when it is damaged or newer.
        if (store->prepareFile(reason) != Verdict::Ready) {
            store->m_statements.clear();
            store->m_db.close(false);
            return fail(reason);
        }
        return store;
    }
    // A failure to create the folder is not reported here; it shows up when the database in it
    // cannot be opened.
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

    std::unique_ptr<PersistentStore> store(new PersistentStore(model, path));
    // The second pass exists only to create a fresh store after the first has moved the old file
    // away. For example, a damaged file is renamed in pass 0; pass 1 then finds no tables, creates
    // them and returns Ready.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int code = 0;
        store->m_db = SqliteDatabase::open(path.string(), &message, &code);
        Verdict verdict;
        std::string reason;
        if (!store->m_db.isOpen()) {
            // Only a code that speaks of damage lets the file be moved. Other open errors give
            // Failed, which leaves it in place for a later attempt.
            verdict = SqliteDatabase::isDamageCode(code) ? Verdict::Damaged : Verdict::Failed;
            reason = message;
        } else {
            verdict = store->prepareFile(reason);
        }
        if (verdict == Verdict::Ready) return store;
        store->m_statements.clear();
        // A failure that says nothing against the file must not cost the user the store, so it
        // stays where it is. A fresh file that is rejected in the second pass is not moved either,
        // which keeps copies from piling up.
        if (verdict == Verdict::Failed || attempt == 1) {
            store->m_db.close();
            return fail(reason);
        }
        // Leave the file exactly as found: no checkpoint on close.
        store->m_db.close(false);
        const char* label = verdict == Verdict::Newer     ? "newer"
                            : verdict == Verdict::Damaged ? "damaged"
                                                          : "incompatible";
        fs::path moved;
        std::string moveError;
        if (!moveStoreFilesAside(path, label, moved, moveError)) return fail(reason + "; " + moveError);
        // Kept on the store that the second pass returns, so its holder can learn that it starts
        // empty and where the old data went.
        store->m_movedAside = moved;
        foundation::log::warning("Store " + path.filename().string() + " could not be used (" + reason +
                                 "); it was moved to " + moved.filename().string() +
                                 " and an empty store was created");
    }
    return fail("unreachable");
}

// Judges the open file in a fixed order: readable, consistent, writable in format, not newer,
// matching schema. Only then does it turn on the log and create or migrate tables. Verdicts other
// than Ready come with a reason, and open() acts on them.
PersistentStore::Verdict PersistentStore::prepareFile(std::string& reason) {
    auto failure = [&](const std::string& what) {
        // The code and message describe the connection's latest error, so they have to be read
        // before another call on it replaces them.
        int code = m_db.errorCode();
        reason = what + ": " + m_db.errorMessage();
        return SqliteDatabase::isDamageCode(code) ? Verdict::Damaged : Verdict::Failed;
    };

    // Reading first, writing nothing until the file is known to be ours and sound. These
    // statements are fixed, so a plain error here means the file's schema could not be loaded.
    auto readFailure = [&](const std::string& what) {
        const int code = m_db.errorCode();
        const Verdict verdict = failure(what);
        return SqliteDatabase::isSchemaLoadCode(code) ? Verdict::Damaged : verdict;
    };
    std::int64_t fileVersion = 0;
    {
        // The version of a new file is 0, so it passes the comparison with the model below. Each
        // check keeps its statement in a block of its own, so that it is gone before the switch to
        // WAL, which SQLite refuses while other statements are active.
        auto stmt = m_db.prepare("PRAGMA user_version");
        if (!stmt.isValid() || stmt.step() != SqliteStatement::Step::Row)
            return readFailure("reading the version failed");
        fileVersion = stmt.columnInt64(0);
    }
    {
        auto stmt = m_db.prepare("PRAGMA quick_check");
        if (!stmt.isValid()) return readFailure("the consistency check failed");
        auto step = stmt.step();
        if (step != SqliteStatement::Step::Row) return readFailure("the consistency check failed");
        std::string result = stmt.columnText(0);
        // A sound file gives the single row "ok". Otherwise the first row describes a problem and
        // becomes part of the reason.
        if (result != "ok") {
            reason = "the file is damaged (" + result + ")";
            return Verdict::Damaged;
        }
    }
    // A header that asks for a newer writer than this SQLite (its write version, byte 18,
    // past 2) leaves the file readable but never writable: every save would fail, on every
    // launch. Such a file is a newer program's, as one of a newer model version is.
    if (!m_readOnly && m_db.isReadOnly()) {
        if (int version = headerWriteVersion(m_path); version > 2) {
            reason = "the file asks for a newer writer (file format " + std::to_string(version) + ")";
            return Verdict::Newer;
        }
    }
    // Tested before the schema, so a store of version 3 under a model of version 2 is reported as
    // newer instead of as having unexpected columns.
    if (fileVersion > m_model->version()) {
        reason = "the file was written by a newer version (" + std::to_string(fileVersion) + " > " +
                 std::to_string(m_model->version()) + ")";
        return Verdict::Newer;
    }
    Verdict schema = inspectSchema(fileVersion, reason);
    if (schema != Verdict::Ready) return schema;
    // Returns before the journal mode is set, as that can write to the file.
    if (m_readOnly) {
        // Read as it stands or not at all: an older file would need its tables migrated.
        if (m_schemaCurrent) return Verdict::Ready;
        reason = "the store needs an update, which a folder that cannot be written to does not allow";
        return Verdict::Failed;
    }

    {
        auto stmt = m_db.prepare("PRAGMA journal_mode=WAL");
        if (!stmt.isValid() || stmt.step() != SqliteStatement::Step::Row)
            return failure("enabling the log failed");
        if (stmt.columnText(0) != "wal")
            foundation::log::warning("Store " + m_path.filename().string() +
                                     " runs without a write-ahead log");
    }
    // Every commit reaches the disk before save() returns.
    if (!m_db.exec("PRAGMA synchronous=FULL", &reason)) return failure("setting durability failed");
    // Failing to create or migrate gives Failed, not Damaged: createSchema() rolls its changes
    // back and the file stays in place to be tried again.
    if (!m_schemaCurrent && !createSchema(reason)) return Verdict::Failed;
    return Verdict::Ready;
}

// Decides whether the tables in the file belong to this model and can be used or extended. Ready
// with m_schemaCurrent false means that createSchema() has work to do; Ready with it true means
// there is none. Tables and columns that the model does not know are ignored.
PersistentStore::Verdict PersistentStore::inspectSchema(std::int64_t fileVersion, std::string& reason) {
    m_schemaCurrent = false;
    std::string storedHash;
    std::set<std::string> tables;
    {
        auto stmt = m_db.prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
        if (!stmt.isValid()) {
            reason = "reading the schema failed: " + m_db.errorMessage();
            return SqliteDatabase::isDamageCode(m_db.errorCode()) ? Verdict::Damaged : Verdict::Failed;
        }
        // Declared outside the loop so that an error can be told from the normal end. A list cut
        // short would make existing tables look missing and a good file look damaged.
        SqliteStatement::Step step;
        while ((step = stmt.step()) == SqliteStatement::Step::Row)
            tables.insert(stmt.columnText(0));
        if (step == SqliteStatement::Step::Error) {
            reason = "reading the schema failed: " + m_db.errorMessage();
            return SqliteDatabase::isDamageCode(m_db.errorCode()) ? Verdict::Damaged : Verdict::Failed;
        }
    }
    // m_schemaCurrent stays false here, so a writable store goes on to create its tables, while a
    // read-only one is refused by prepareFile().
    if (tables.empty()) return Verdict::Ready; // a new file
    // Without the metadata table this is some other program's database. It is rejected before
    // anything is written to it.
    if (!tables.count(kMetadataTable)) {
        reason = "the file is not a store of model " + m_model->name();
        return Verdict::Incompatible;
    }
    {
        auto stmt =
            m_db.prepare(std::string("SELECT value FROM ") + quote(kMetadataTable) + " WHERE key = ?1");
        if (!stmt.isValid() || !stmt.bindText(1, "modelName")) {
            reason = "reading the store's metadata failed: " + m_db.errorMessage();
            return Verdict::Incompatible;
        }
        auto step = stmt.step();
        if (step != SqliteStatement::Step::Row || stmt.columnText(0) != m_model->name()) {
            reason = "the file is not a store of model " + m_model->name();
            return Verdict::Incompatible;
        }
        // The same statement is run again for another key. SQLite does not allow binding to a
        // statement that has been stepped until it is reset.
        stmt.reset();
        if (stmt.bindText(1, "modelHash") && stmt.step() == SqliteStatement::Step::Row)
            storedHash = stmt.columnText(0);
    }
    // A file that says it was written by this very model has every table and column of it.
    // One that lacks some was damaged afterwards (a table dropped by hand or by another
    // tool): filling the gap with empty tables would show the user an empty store and
    // let the next launch take that for the truth.
    const bool claimsCurrent = fileVersion == m_model->version() && storedHash == m_model->hash();
    // Existing columns must hold what the model says; new ones are added later.
    for (const auto* entity : m_model->entities()) {
        if (entity->isAbstract()) continue;
        if (!tables.count(entity->name())) {
            if (!claimsCurrent) continue; // an older file: migrated below
            reason = "table " + entity->name() + " is missing";
            return Verdict::Damaged;
        }
        std::map<std::string, std::string> columns;
        auto stmt = m_db.prepare("SELECT name, type FROM pragma_table_info(?1)");
        if (!stmt.isValid() || !stmt.bindText(1, entity->name())) {
            reason = "reading table " + entity->name() + " failed: " + m_db.errorMessage();
            return Verdict::Failed;
        }
        while (stmt.step() == SqliteStatement::Step::Row)
            columns[stmt.columnText(0)] = stmt.columnText(1);
        if (!columns.count(kKeyColumn)) {
            reason = "table " + entity->name() + " has no key column";
            return Verdict::Incompatible;
        }
        for (const auto& attribute : entity->attributes()) {
            // There are three outcomes. A column absent from a file claiming this exact model
            // means damage; one absent from any other file is left for createSchema() to add; one
            // present with a different declared type is incompatible, because createSchema() only
            // adds columns and never converts them.
            auto it = columns.find(attribute.name());
            if (it == columns.end() && claimsCurrent) {
                reason = "column " + entity->name() + "." + attribute.name() + " is missing";
                return Verdict::Damaged;
            }
            if (it != columns.end() && it->second != AttributeDescription::columnType(attribute.type())) {
                reason = "attribute " + entity->name() + "." + attribute.name() + " changed its kind";
                return Verdict::Incompatible;
            }
        }
    }
    // Written by this very model: nothing to create, so opening writes nothing.
    m_schemaCurrent = claimsCurrent;
    return Verdict::Ready;
}

// Brings a new or older file up to the model in one transaction, so it ends up either fully
// migrated or as it was. It relies on inspectSchema() having accepted the existing columns, and it
// neither drops nor alters any of them.
bool PersistentStore::createSchema(std::string& reason) {
    std::set<std::string> tables;
    {
        auto stmt = m_db.prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
        while (stmt.isValid() && stmt.step() == SqliteStatement::Step::Row)
            tables.insert(stmt.columnText(0));
    }
    // The whole list is built before the transaction starts. Its order matters, because an index
    // can only be created once its table and column exist.
    std::vector<std::string> sql;
    sql.push_back(std::string("CREATE TABLE IF NOT EXISTS ") + quote(kMetadataTable) +
                  " (key TEXT PRIMARY KEY, value TEXT)");
    for (const auto* entity : m_model->entities()) {
        if (entity->isAbstract()) continue;
        const std::string table = quote(entity->name());
        std::set<std::string> existing;
        if (tables.count(entity->name())) {
            auto stmt = m_db.prepare("SELECT name FROM pragma_table_info(?1)");
            stmt.bindText(1, entity->name());
            while (stmt.step() == SqliteStatement::Step::Row)
                existing.insert(stmt.columnText(0));
            // Rows already in the table read the added columns as null.
            for (const auto& attribute : entity->attributes())
                if (!existing.count(attribute.name()))
                    sql.push_back("ALTER TABLE " + table + " ADD COLUMN " + quote(attribute.name()) + " " +
                                  AttributeDescription::columnType(attribute.type()));
        } else {
            // INTEGER PRIMARY KEY makes this column SQLite's own row id, which is how insertRow()
            // can return the new key. There is no IF NOT EXISTS: should another process have
            // created the table meanwhile, the statement fails and everything is rolled back.
            std::string create = "CREATE TABLE " + table + " (" + quote(kKeyColumn) + " INTEGER PRIMARY KEY";
            for (const auto& attribute : entity->attributes())
                create +=
                    ", " + quote(attribute.name()) + " " + AttributeDescription::columnType(attribute.type());
            sql.push_back(create + ")");
        }
        // Runs for new and existing tables alike, so an attribute that becomes indexed later gets
        // its index at the next migration. The index on creationDate of ProjectDTO is named
        // ProjectDTO_creationDate.
        for (const auto& attribute : entity->attributes())
            if (attribute.isIndexed())
                sql.push_back("CREATE INDEX IF NOT EXISTS " + quote(entity->name() + "_" + attribute.name()) +
                              " ON " + table + " (" + quote(attribute.name()) + ")");
    }
    // The version is the model's own integer, never outside input.
    sql.push_back("PRAGMA user_version = " + std::to_string(m_model->version()));

    // Takes the write lock at once, so a competing writer is met here and not halfway through the
    // changes.
    if (!m_db.exec("BEGIN IMMEDIATE", &reason)) return false;
    // The caller's message is already built when this runs, so the rollback cannot overwrite the
    // error it describes.
    auto abort = [&](const std::string& what) {
        reason = what;
        m_db.exec("ROLLBACK");
        return false;
    };
    for (const auto& statementText : sql) {
        std::string error;
        if (!m_db.exec(statementText, &error)) return abort("preparing the store failed: " + error);
    }
    // Prepared only after the list has run, since in a new file the metadata table does not exist
    // before that.
    auto put = m_db.prepare(std::string("INSERT OR REPLACE INTO ") + quote(kMetadataTable) +
                            " (key, value) VALUES (?1, ?2)");
    // This is what inspectSchema() reads at the next opening. With the version set above and the
    // hash stored here, an unchanged model then finds the schema current and skips this method.
    // Replacing by key keeps one row per entry across migrations.
    const std::pair<std::string, std::string> metadata[] = {
        {"modelName", m_model->name()},
        {"modelVersion", std::to_string(m_model->version())},
        {"modelHash", m_model->hash()}};
    for (const auto& [key, value] : metadata) {
        put.reset();
        if (!put.isValid() || !put.bindText(1, key) || !put.bindText(2, value) ||
            put.step() != SqliteStatement::Step::Done)
            return abort("writing the store's metadata failed: " + m_db.errorMessage());
    }
    // Lets go of the insert so that it is no longer held when the transaction is committed.
    put = SqliteStatement();
    std::string error;
    if (!m_db.exec("COMMIT", &error)) return abort("preparing the store failed: " + error);
    return true;
}

// Returns a cached statement, preparing it on first use, with the SQL text as the key. Values are
// bound and not written into the text, so calls of the same shape share one entry. The cache owns
// the result, and close() invalidates it.
SqliteStatement* PersistentStore::statement(const std::string& sql, std::string* error) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto stmt = m_db.prepare(sql, error);
        if (!stmt.isValid()) return nullptr;
        it = m_statements.emplace(sql, std::move(stmt)).first;
    }
    // Some callers return early when a binding fails and leave the statement as it is, so it is
    // reset here before each use.
    it->second.reset();
    return &it->second;
}

// The writing counterpart of fromColumn(): the attribute's kind, not the value's, picks the SQLite
// type. A non-null value that does not fit a string, date or binary attribute is written as empty
// text, 0.0 or an empty blob.
bool PersistentStore::bind(SqliteStatement& stmt, int index, const AttributeDescription& attribute,
                           const Value& value) {
    if (value.isNull()) return stmt.bindNull(index);
    switch (attribute.type()) {
    case AttributeType::String:
        return stmt.bindText(index, value.asString() ? *value.asString() : std::string());
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        return stmt.bindInt64(index, value.toInt());
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::DoubleAsFloat:
        return stmt.bindDouble(index, value.toDouble());
    case AttributeType::Date:
        return stmt.bindDouble(index, value.asDate() ? value.asDate()->secondsSince1970 : 0.0);
    case AttributeType::Binary:
    case AttributeType::Archived:
        return stmt.bindBlob(index, value.asData() ? *value.asData() : foundation::Data());
    }
    return false;
}

// Appends the matching rows to `out`, with values in the order of the entity's attributes.
// Conditions are joined with AND. Indexes in conditions and order must be valid attribute
// positions, as they are not checked. After an error, rows read before it remain in `out`.
bool PersistentStore::select(const EntityDescription& entity, const std::vector<Condition>& conditions,
                             const std::vector<Order>& order, std::size_t limit, std::vector<Row>& out,
                             std::string* error) {
    const auto& attributes = entity.attributes();
    std::string sql = "SELECT " + quote(kKeyColumn);
    for (const auto& attribute : attributes)
        sql += ", " + quote(attribute.name());
    sql += " FROM " + quote(entity.name());
    for (size_t i = 0; i < conditions.size(); ++i) {
        sql += i == 0 ? " WHERE " : " AND ";
        sql += quote(attributes[static_cast<size_t>(conditions[i].index)].name());
        // Null needs IS NULL, since "= NULL" matches nothing in SQL. Slots are numbered by
        // position and may have gaps: conditions 5, null, 7 with a limit use ?1, IS NULL, ?3 and
        // ?4 for the limit.
        sql += conditions[i].value.isNull() ? " IS NULL" : " = ?" + std::to_string(i + 1);
    }
    sql += " ORDER BY ";
    for (const auto& o : order)
        sql += quote(attributes[static_cast<size_t>(o.index)].name()) + (o.ascending ? " ASC, " : " DESC, ");
    // The key comes last so that rows equal in all requested orders still have a fixed sequence,
    // which matters with a limit. It also keeps the clause valid when no order is given.
    sql += quote(kKeyColumn);
    if (limit > 0) sql += " LIMIT ?" + std::to_string(conditions.size() + 1);

    SqliteStatement* stmt = statement(sql, error);
    if (!stmt) return false;
    for (size_t i = 0; i < conditions.size(); ++i)
        if (!conditions[i].value.isNull() &&
            !bind(*stmt, static_cast<int>(i + 1), attributes[static_cast<size_t>(conditions[i].index)],
                  conditions[i].value)) {
            if (error) *error = "binding a fetch value failed";
            return false;
        }
    if (limit > 0) stmt->bindInt64(static_cast<int>(conditions.size() + 1), static_cast<std::int64_t>(limit));
    SqliteStatement::Step step;
    while ((step = stmt->step()) == SqliteStatement::Step::Row) {
        Row row;
        row.rowID = stmt->columnInt64(0);
        row.values.reserve(attributes.size());
        // Result column 0 is the key, so attribute i is read from column i + 1.
        for (size_t i = 0; i < attributes.size(); ++i)
            row.values.push_back(fromColumn(*stmt, static_cast<int>(i + 1), attributes[i]));
        out.push_back(std::move(row));
    }
    if (step == SqliteStatement::Step::Error) {
        if (error) *error = "reading " + entity.name() + " failed: " + stmt->errorMessage();
        stmt->reset();
        return false;
    }
    stmt->reset();
    return true;
}

// The only place that turns writes away on a read-only store; the insert, update and delete
// methods do not check for it themselves.
bool PersistentStore::beginTransaction(std::string* error) {
    if (m_readOnly) {
        if (error) *error = "the store is open for reading only";
        return false;
    }
    return m_db.exec("BEGIN IMMEDIATE", error);
}

// A failed commit is rolled back here, so no transaction is left open. The error is filled in
// before the rollback, which reports nothing of its own.
bool PersistentStore::commitTransaction(std::string* error) {
    if (m_db.exec("COMMIT", error)) return true;
    rollbackTransaction();
    return false;
}

void PersistentStore::rollbackTransaction() {
    // Statements still stepping would keep the rollback from finishing cleanly.
    for (auto& [sql, stmt] : m_statements)
        stmt.reset();
    // The result is ignored: if SQLite has already ended the transaction after an error, the
    // command merely fails.
    m_db.exec("ROLLBACK");
}

// Returns the new row's key. `values` follows the order of the entity's attributes, and positions
// beyond its end are stored as null.
std::optional<std::int64_t> PersistentStore::insertRow(const EntityDescription& entity,
                                                       const std::vector<Value>& values, std::string* error) {
    const auto& attributes = entity.attributes();
    std::string sql;
    // An empty column list is not valid SQL, so an entity without attributes needs this form.
    if (attributes.empty()) {
        sql = "INSERT INTO " + quote(entity.name()) + " DEFAULT VALUES";
    } else {
        std::string names, slots;
        for (size_t i = 0; i < attributes.size(); ++i) {
            names += (i ? ", " : "") + quote(attributes[i].name());
            slots += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql = "INSERT INTO " + quote(entity.name()) + " (" + names + ") VALUES (" + slots + ")";
    }
    SqliteStatement* stmt = statement(sql, error);
    if (!stmt) return std::nullopt;
    for (size_t i = 0; i < attributes.size(); ++i)
        if (!bind(*stmt, static_cast<int>(i + 1), attributes[i], i < values.size() ? values[i] : Value())) {
            if (error) *error = "binding " + entity.name() + "." + attributes[i].name() + " failed";
            return std::nullopt;
        }
    if (stmt->step() != SqliteStatement::Step::Done) {
        if (error) *error = "inserting into " + entity.name() + " failed: " + stmt->errorMessage();
        stmt->reset();
        return std::nullopt;
    }
    stmt->reset();
    return m_db.lastInsertRowID();
}

// `changed` holds attribute positions, while `values` is the full row indexed by those positions.
// With changed = {2, 5} the statement sets attribute 2 from ?1 and attribute 5 from ?2, and finds
// the row by ?3. A key that matches no row still counts as success.
bool PersistentStore::updateRow(const EntityDescription& entity, std::int64_t rowID,
                                const std::vector<Value>& values, const std::vector<int>& changed,
                                std::string* error) {
    // Without this the SET clause would be empty, which is not valid SQL.
    if (changed.empty()) return true;
    const auto& attributes = entity.attributes();
    std::string sql = "UPDATE " + quote(entity.name()) + " SET ";
    for (size_t i = 0; i < changed.size(); ++i)
        sql += (i ? ", " : "") + quote(attributes[static_cast<size_t>(changed[i])].name()) + " = ?" +
               std::to_string(i + 1);
    sql += " WHERE " + quote(kKeyColumn) + " = ?" + std::to_string(changed.size() + 1);
    SqliteStatement* stmt = statement(sql, error);
    if (!stmt) return false;
    for (size_t i = 0; i < changed.size(); ++i) {
        auto slot = static_cast<size_t>(changed[i]);
        if (!bind(*stmt, static_cast<int>(i + 1), attributes[slot], values[slot])) {
            if (error) *error = "binding " + entity.name() + "." + attributes[slot].name() + " failed";
            return false;
        }
    }
    stmt->bindInt64(static_cast<int>(changed.size() + 1), rowID);
    bool ok = stmt->step() == SqliteStatement::Step::Done;
    if (!ok && error) *error = "updating " + entity.name() + " failed: " + stmt->errorMessage();
    stmt->reset();
    return ok;
}

// Deleting a key that is not in the table also succeeds, because the statement completes without
// touching a row.
bool PersistentStore::deleteRow(const EntityDescription& entity, std::int64_t rowID, std::string* error) {
    SqliteStatement* stmt =
        statement("DELETE FROM " + quote(entity.name()) + " WHERE " + quote(kKeyColumn) + " = ?1", error);
    if (!stmt) return false;
    stmt->bindInt64(1, rowID);
    bool ok = stmt->step() == SqliteStatement::Step::Done;
    if (!ok && error) *error = "deleting from " + entity.name() + " failed: " + stmt->errorMessage();
    stmt->reset();
    return ok;
}

} // namespace platform::store
