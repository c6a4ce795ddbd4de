#pragma once
// Ways the app's store refuses a write that a user's machine sees: another program dropped
// a table under the open store, another program (or connection) holds the store's write
// lock for longer than the app waits, or another program's rule on a table refuses every
// write to it (the commit fails at once, and the store takes writes again once it goes).

#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"
#include "projects/model/CoreDataModels.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tintora::testing {

enum class StoreFault { TableDropped, WriteLockHeld, WritesRefused };

inline const char* storeFaultText(StoreFault fault) {
    switch (fault) {
    case StoreFault::TableDropped:
        return "TableDropped";
    case StoreFault::WriteLockHeld:
        return "WriteLockHeld";
    case StoreFault::WritesRefused:
        return "WritesRefused";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, StoreFault fault) {
    return out << storeFaultText(fault);
}

inline std::string storeFaultName(const ::testing::TestParamInfo<StoreFault>& info) {
    return storeFaultText(info.param);
}

// Applies `fault` to the app's store from a second connection; the fault lasts as long as
// this object (the held lock is given back and the refusing rule removed when it goes).
class AppliedStoreFault {
public:
    AppliedStoreFault(StoreFault fault, const std::string& table) {
        std::string error;
        m_db = platform::store::SqliteDatabase::open(
            platform::store::PersistentStore::defaultPath(tintora::CoreDataModels::kName).string(), &error);
        EXPECT_TRUE(m_db.isOpen()) << error;
        if (fault == StoreFault::TableDropped) {
            EXPECT_TRUE(m_db.exec("DROP TABLE \"" + table + "\"", &error)) << error;
        } else if (fault == StoreFault::WriteLockHeld) {
            EXPECT_TRUE(m_db.exec("BEGIN IMMEDIATE", &error)) << error;
            m_holding = true;
        } else {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                EXPECT_TRUE(m_db.exec("CREATE TRIGGER \"refuse_" + table + "_" + event + "\" BEFORE " +
                                          event + " ON \"" + table +
                                          "\" BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                      &error))
                    << error;
            m_refusing = true;
            m_table = table;
        }
    }
    ~AppliedStoreFault() {
        if (m_holding) m_db.exec("ROLLBACK");
        if (m_refusing)
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                m_db.exec("DROP TRIGGER \"refuse_" + m_table + "_" + event + "\"");
    }
    AppliedStoreFault(const AppliedStoreFault&) = delete;
    AppliedStoreFault& operator=(const AppliedStoreFault&) = delete;

private:
    platform::store::SqliteDatabase m_db;
    bool m_holding = false;
    bool m_refusing = false;
    std::string m_table;
};

} // namespace tintora::testing
