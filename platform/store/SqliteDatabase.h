#pragma once
// Owns one SQLite connection (move-only). The handle type is only forward-declared so that
// code outside this module never sees sqlite3.h.
//
// A connection is used from one thread at a time; the store uses it on the main thread only.

#include <cstdint>
#include <string>

struct sqlite3;

namespace platform::store {

class SqliteStatement;

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating when missing) a read-write connection. On failure the result is not
    // open and `errorCode` receives SQLite's primary result code.
    static SqliteDatabase open(const std::string& path, std::string* error = nullptr,
                               int* errorCode = nullptr);
    // Opens an existing file for reading only, for a folder where nothing may be written:
    // no journal, log or lock file is created. A file whose write-ahead log is present is
    // read with its log; without one, the file is read as it stands.
    static SqliteDatabase openReadOnly(const std::string& path, std::string* error = nullptr,
                                       int* errorCode = nullptr);

    bool isOpen() const { return m_db != nullptr; }
    // Whether the main file takes no writes on this connection: opened for reading only, or
    // found so once read (a file the system will not let us write, or one whose header asks
    // for a newer writer than this SQLite).
    bool isReadOnly() const;
    sqlite3* handle() const { return m_db; }

    // Runs statements that take no parameters (schema, pragmas, transaction control).
    bool exec(const std::string& sql, std::string* error = nullptr);
    // An invalid statement on failure, with the message in `error`.
    SqliteStatement prepare(const std::string& sql, std::string* error = nullptr);

    std::int64_t lastInsertRowID() const;
    // The primary result code of the last failed call on this connection (SQLITE_CORRUPT, ...).
    int errorCode() const;
    std::string errorMessage() const;
    // Whether a primary result code means the file is not a usable database (garbage,
    // truncated or otherwise damaged), as opposed to a passing I/O or locking problem.
    static bool isDamageCode(int code);
    // Whether a primary result code, met while a file is only being read with fixed statements,
    // means SQLite could not load the file's schema ("unsupported file format", a schema it
    // cannot parse): the file's fault as much as a damaged page.
    static bool isSchemaLoadCode(int code);

    // Closing normally checkpoints the write-ahead log into the main file. A file that is
    // about to be moved aside untouched is closed without that checkpoint.
    void close(bool checkpoint = true);

private:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    sqlite3* m_db = nullptr;
};

} // namespace platform::store
