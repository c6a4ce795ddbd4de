#pragma once
// Owns one prepared statement (move-only). Parameters are always bound, never spliced
// into the SQL text; indexes are 1-based as in SQLite, columns 0-based.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace platform::store {

class SqliteStatement {
public:
    enum class Step { Row, Done, Error };
    enum class ColumnType { Null, Integer, Real, Text, Blob };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    bool bindNull(int index);
    bool bindInt64(int index, std::int64_t value);
    bool bindDouble(int index, double value);
    bool bindText(int index, std::string_view value);
    // An empty buffer is bound as a zero-length blob, not as NULL.
    bool bindBlob(int index, const foundation::Data& value);

    Step step();
    // Makes the statement ready to run again with fresh parameters.
    void reset();

    int columnCount() const;
    ColumnType columnType(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    foundation::Data columnBlob(int column) const;

    std::string errorMessage() const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace platform::store
