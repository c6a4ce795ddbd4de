/*
 * Runs one compiled SQLite statement that this wrapper alone owns. A round goes bind, step until
 * Done or Error, then reset() before binding again, since SQLite refuses new bindings while a
 * statement is mid-run. The column readers look at the row of the latest step(), so they mean
 * something only after it returned Row.
 */
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace platform::store {

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

bool SqliteStatement::bindNull(int index) {
    return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

bool SqliteStatement::bindInt64(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(int index, double value) {
    return sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer may go away
    // before step().
    return sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool SqliteStatement::bindBlob(int index, const foundation::Data& value) {
    // data() of an empty buffer may be null, which SQLite would bind as NULL, blurring empty with
    // unset.
    if (value.empty()) return sqlite3_bind_zeroblob(m_stmt, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    return Step::Error;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    // A reset alone keeps the old bindings, so a parameter skipped in the next round would reuse
    // the previous value instead of being NULL.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

SqliteStatement::ColumnType SqliteStatement::columnType(int column) const {
    // Read the type before a column reader converts the value; after a conversion SQLite leaves it
    // undefined.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

std::int64_t SqliteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

std::string SqliteStatement::columnText(int column) const {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The size is asked for after the text, because fetching the text may convert the value and
    // change its byte count.
    int size = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

foundation::Data SqliteStatement::columnBlob(int column) const {
    auto bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    int size = sqlite3_column_bytes(m_stmt, column);
    // NULL and a zero-length blob both come back empty; columnType() tells them apart.
    if (!bytes || size <= 0) return {};
    return foundation::Data(bytes, bytes + size);
}

std::string SqliteStatement::errorMessage() const {
    sqlite3* db = m_stmt ? sqlite3_db_handle(m_stmt) : nullptr;
    return db ? sqlite3_errmsg(db) : "no statement";
}

} // namespace platform::store
