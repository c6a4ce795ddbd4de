/*
 * Checks date wording, unit counting, parsing and date arithmetic against a fixed moment. The
 * fixture pins the time zone and the clock before it builds the manager, so results don't depend
 * on the machine or the day of the run.
 */
#include "device/DateManager.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/WallClock.h"

#include <gtest/gtest.h>

using namespace tintora;
using namespace platform::foundation;

namespace {
class DateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimeZone::setLocal(TimeZone::utc());
        WallClock::setFixedDate(now); // 2026-03-18 12:00:00 UTC, a Wednesday
        dates = DateManager::initWithParseFormat(DateManager::kSharedPattern);
    }
    void TearDown() override {
        // Both overrides are set through static functions, so they are cleared here to keep the
        // fixed values out of later tests.
        WallClock::setNowFunction({});
        TimeZone::setLocal(std::nullopt);
    }
    // Whole days are exactly 86400 seconds here because the zone is UTC, which has no daylight
    // saving shifts. Negative n gives a past date.
    static Date days(double n) { return Date{now.secondsSince1970 + n * 86400}; }
    static constexpr Date now{1773835200};
    std::shared_ptr<DateManager> dates;
};
} // namespace

TEST_F(DateManagerTest, ReadableFormatTable) {
    // Only full units count, and the larger unit wins: 10 days back is one week, 15 is two. 45
    // days before 18 March is 1 February, hence one month.
    struct Case {
        double days;
        const char* text;
    } cases[] = {{0, "Today"},    {-1, "Yesterday"}, {1, "Tomorrow"},  {-3, "3 Days"},   {3, "3 Days"},
                 {-10, "1 Week"}, {-15, "2 Weeks"},  {-45, "1 Month"}, {-400, "1 Year"}, {-800, "2 Years"}};
    for (auto& c : cases)
        EXPECT_EQ(dates->readableFormat(days(c.days)), c.text) << c.days;
}

TEST_F(DateManagerTest, CountsWholeUnitsBetweenUnitStarts) {
    // This moment is only 12 hours and 1 minute before now, but it counts as one day because the
    // starts of the two days are compared.
    const Date lateYesterday = Date{dates->calender.startOfDay(now).secondsSince1970 - 60}; // 23:59 yesterday
    EXPECT_EQ(dates->countFrom(3, lateYesterday), 1);
    EXPECT_EQ(dates->countTo(3, days(2)), 2);
    EXPECT_EQ(dates->countFrom(0, Date{now.secondsSince1970 - 3 * 3600}), 3);
    EXPECT_EQ(dates->countFrom(9, days(-400)), 1);
}

TEST_F(DateManagerTest, ParsesPrintsAndAddsFromNow) {
    EXPECT_EQ(dates->stringValue(now), "2026-03-18 12:00:00 UTC");
    EXPECT_EQ(dates->dateValue("2026-03-18 12:00:00 UTC"), now);
    EXPECT_FALSE(dates->dateValue("yesterday"));
    EXPECT_EQ(dates->now(), now);
    EXPECT_EQ(dates->dayAfter(2), days(2));
    EXPECT_EQ(dates->dateByAdding(0, 5), Date{now.secondsSince1970 + 5 * 3600});
    // Unit 4 steps by weeks, so adding 1 lands seven days on, while unit 0 above steps by hours.
    EXPECT_EQ(dates->dateByAdding(4, 1), days(7));
    // Tomorrow is the start of the next day, not the first of next month.
    EXPECT_EQ(dates->stringValue(dates->tomorrow()), "2026-03-19 00:00:00 UTC");
    EXPECT_EQ(dates->component(4, 2).weekOfMonth, 2);
    EXPECT_EQ(DateManager::sharedInstance().formatter.dateFormat(), "yyyy-MM-dd HH:mm:ss VV");
}
