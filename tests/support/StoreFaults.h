#pragma once
// Ways the app's store refuses a write that a user's machine sees: another program dropped
// a table under the open store, or another program (or connection) holds the store's write
// lock for longer than the app waits.

#include "platform/store/PersistentStore.h"
#include "platform/store/SqliteDatabase.h"
#include "projects/model/CoreDataModels.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tintora::testing {

enum class StoreFault { TableDropped, WriteLockHeld };

inline std::ostream& operator<<(std::ostream& out, StoreFault fault) {
    return out << (fault == StoreFault::TableDropped ? "TableDropped" : "WriteLockHeld");
}

inline std::string storeFaultName(const ::testing::TestParamInfo<StoreFault>& info) {
    return info.param == StoreFault::TableDropped ? "TableDropped" : "WriteLockHeld";
}

// Applies `fault` to the app's store from a second connection; the fault lasts as long as
// this object (the held lock is given back when it goes).
class AppliedStoreFault {
public:
    AppliedStoreFault(StoreFault fault, const std::string& table) {
        std::string error;
        m_db = platform::store::SqliteDatabase::open(
            platform::store::PersistentStore::defaultPath(tintora::CoreDataModels::kName).string(), &error);
        EXPECT_TRUE(m_db.isOpen()) << error;
        if (fault == StoreFault::TableDropped) {
            EXPECT_TRUE(m_db.exec("DROP TABLE \"" + table + "\"", &error)) << error;
        } else {
            EXPECT_TRUE(m_db.exec("BEGIN IMMEDIATE", &error)) << error;
            m_holding = true;
        }
    }
    ~AppliedStoreFault() {
        if (m_holding) m_db.exec("ROLLBACK");
    }
    AppliedStoreFault(const AppliedStoreFault&) = delete;
    AppliedStoreFault& operator=(const AppliedStoreFault&) = delete;

private:
    platform::store::SqliteDatabase m_db;
    bool m_holding = false;
};

} // namespace tintora::testing
