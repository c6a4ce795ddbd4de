#include "platform/store/SqliteDatabase.h"

#include "platform/foundation/Sandbox.h"
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace platform::store {

SqliteDatabase::~SqliteDatabase() {
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

namespace {

// Opens `name` with `flags`; on failure says why and closes what SQLite half-opened.
sqlite3* openSqliteConnection(const std::string& name, int flags, std::string* error, int* errorCode) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (errorCode) *errorCode = rc & 0xff;
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process holding the write lock (a second copy of the app) is waited for briefly.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

} // namespace

SqliteDatabase SqliteDatabase::open(const std::string& path, std::string* error, int* errorCode) {
    // The store and its companions are written in place: a link planted at one of their
    // names would have SQLite write through it, so it is set aside first.
    for (const char* companion : {"", "-wal", "-shm", "-journal"})
        platform::foundation::Sandbox::setAsideLink(path + companion);
    sqlite3* db = openSqliteConnection(
        path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, error,
        errorCode);
    return db ? SqliteDatabase(db) : SqliteDatabase();
}

SqliteDatabase SqliteDatabase::openReadOnly(const std::string& path, std::string* error, int* errorCode) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = "there is no store file to read";
        if (errorCode) *errorCode = SQLITE_CANTOPEN;
        return SqliteDatabase();
    }
    // With its log present the log holds the latest commits and must be read too (SQLite
    // reads it without writing where it may not). Without one, the file is complete and
    // nothing changes it while the folder stays read-only: "immutable" reads it without
    // the lock and index files a read-write folder would get.
    std::string name = path;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (!std::filesystem::exists(path + "-wal", ec)) {
        name = "file:";
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
                name += escaped;
            } else {
                name += c;
            }
        }
        name += "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = openSqliteConnection(name, flags, error, errorCode);
    return db ? SqliteDatabase(db) : SqliteDatabase();
}

bool SqliteDatabase::exec(const std::string& sql, std::string* error) {
    if (!m_db) {
        if (error) *error = "the database is not open";
        return false;
    }
    char* message = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error) *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

SqliteStatement SqliteDatabase::prepare(const std::string& sql, std::string* error) {
    if (!m_db) {
        if (error) *error = "the database is not open";
        return SqliteStatement();
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return SqliteStatement();
    }
    return SqliteStatement(stmt);
}

std::int64_t SqliteDatabase::lastInsertRowID() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDatabase::errorCode() const {
    return m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : SQLITE_MISUSE;
}

std::string SqliteDatabase::errorMessage() const {
    return m_db ? sqlite3_errmsg(m_db) : "the database is not open";
}

bool SqliteDatabase::isReadOnly() const {
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

bool SqliteDatabase::isDamageCode(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

bool SqliteDatabase::isSchemaLoadCode(int code) {
    return (code & 0xff) == SQLITE_ERROR;
}

void SqliteDatabase::close(bool checkpoint) {
    if (!m_db) return;
    if (!checkpoint) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Statements are owned by their wrappers; close_v2 defers the close until they finalise.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

} // namespace platform::store
