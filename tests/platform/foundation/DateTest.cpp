/*
 * Checks time zones, date formatting and calendar arithmetic against known instants, held as
 * seconds since 1970 in UTC. One sample instant is shared by the formatter and calendar tests, so
 * the same moment reads 13:34 in Berlin and 08:34 in New York. The calendar test freezes the wall
 * clock at that sample through its fixture, because "today" depends on the current time.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/WallClock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::foundation;

namespace {
// An unknown name marks the test as failed but does not stop it. The ASSERT macros need a function
// that returns void, so this one reports the failure and carries on with UTC.
TimeZone zone(const char* id) {
    auto z = TimeZone::named(id);
    if (!z) ADD_FAILURE() << "no zone " << id;
    return z.value_or(TimeZone::utc());
}
// 2024-03-10 12:34:56.789 UTC, a Sunday; US daylight saving starts that morning.
constexpr double kSample = 1710074096.789;

struct FixedNow : ::testing::Test {
    void SetUp() override { WallClock::setFixedDate(Date{kSample}); }
    // The clock is shared by the whole program, so the fixed date is removed again before the next
    // test runs.
    void TearDown() override { WallClock::setNowFunction({}); }
};
} // namespace

TEST(TimeZoneTest, OffsetsFollowTheDatabaseAndItsRuleBeyondTheLastTransition) {
    struct Case {
        const char* zone;
        double when;
        int offset;
        const char* abbreviation;
    };
    const Case cases[] = {
        {"Europe/Berlin", 1704067200, 3600, "CET"},      // 2024-01-01
        {"Europe/Berlin", 1719792000, 7200, "CEST"},     // 2024-07-01
        {"America/New_York", 1710053999, -18000, "EST"}, // 2024-03-10 06:59:59Z, just before the change
        {"America/New_York", 1710054000, -14400, "EDT"},
        {"America/New_York", 4118054400, -14400, "EDT"}, // 2100-07-01, past the file's table
        {"America/New_York", 4102444800, -18000, "EST"}, // 2100-01-01
        {"Asia/Kolkata", 1704067200, 19800, "IST"},
        {"UTC", 1704067200, 0, "UTC"},
        {"GMT+05:30", 0, 19800, "GMT+5:30"},
    };
    for (const auto& c : cases) {
        auto z = zone(c.zone);
        EXPECT_EQ(z.secondsFromGMT(Date{c.when}), c.offset) << c.zone << " " << c.when;
        EXPECT_EQ(z.abbreviation(Date{c.when}), c.abbreviation) << c.zone << " " << c.when;
    }
    EXPECT_FALSE(TimeZone::named("Mars/Olympus"));
    // A zone name must not work as a relative path that leads out of the zone database.
    EXPECT_FALSE(TimeZone::named("../../etc/passwd"));
    // The identifier pads the hour and has no colon, while the abbreviation of "GMT+05:30" in the
    // table above is written GMT+5:30.
    EXPECT_EQ(TimeZone::fixed(-3600).identifier(), "GMT-0100");
    EXPECT_TRUE(TimeZone::withAbbreviation("PST"));

    // Wall-clock times in the spring gap move forward; in the autumn overlap the earlier instant wins.
    auto ny = zone("America/New_York");
    Calendar cal(ny);
    // At 2:00 the clocks jump to 3:00, so 2:30 does not exist on this day. Read with the offset
    // before the change it is 07:30Z, which is 3:30 in the new offset.
    DateComponents gap{.year = 2024, .month = 3, .day = 10, .hour = 2, .minute = 30};
    EXPECT_EQ(cal.components(cal.dateFromComponents(gap)).hour, 3);
    // 1:30 happens twice on this day, at 05:30Z and again at 06:30Z.
    DateComponents overlap{.year = 2024, .month = 11, .day = 3, .hour = 1, .minute = 30};
    EXPECT_EQ(cal.dateFromComponents(overlap).secondsSince1970, 1730611800); // 05:30Z, still EDT
}

TEST(DateFormatterTest, FormatsAndParsesInTwoTimeZones) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* text;
        double parsed; // what the text reads back as: only the precision the pattern keeps
    };
    // Patterns without SSS drop the .789, so their text reads back as the whole second. The
    // pattern with only hh:mm drops the 56 seconds too, hence whole - 56.
    const double whole = std::floor(kSample);
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss VV", "Europe/Berlin", "2024-03-10 13:34:56 Europe/Berlin", whole},
        {"yyyy-MM-dd HH:mm:ss VV", "America/New_York", "2024-03-10 08:34:56 America/New_York", whole},
        {"EEE, d MMM yyyy hh:mm a Z", "America/New_York", "Sun, 10 Mar 2024 08:34 AM -0400", whole - 56},
        {"EEEE, MMMM dd, yy 'at' h:mm:ss.SSS a zzz", "Europe/Berlin",
         "Sunday, March 10, 24 at 1:34:56.789 PM CET", kSample},
        {"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ", "UTC", "2024-03-10T12:34:56.789Z", kSample},
        {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", "Asia/Kolkata", "2024-03-10T18:04:56+05:30", whole},
        {"yyyyMMddHHmmss", "UTC", "20240310123456", whole},
        {"D/yyyy H:m:s ZZZZ", "America/New_York", "70/2024 8:34:56 GMT-04:00", whole},
    };
    // Each row goes both ways, date to text and text to date. In the last row, 70 is the day of
    // the year: 31 + 29 + 10.
    for (const auto& c : cases) {
        DateFormatter f(c.pattern, zone(c.zone));
        EXPECT_EQ(f.stringFromDate(Date{kSample}), c.text) << c.pattern;
        auto back = f.dateFromString(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_NEAR(back->secondsSince1970, c.parsed, 1e-3) << c.text;
    }
    // A zone in the text wins over the formatter's own.
    DateFormatter berlin("yyyy-MM-dd HH:mm:ss VV", zone("Europe/Berlin"));
    // Read in Berlin time, 08:34:56 would be 07:34:56Z. The New York zone in the text makes it
    // 12:34:56Z, which is the sample.
    EXPECT_EQ(berlin.dateFromString("2024-03-10 08:34:56 America/New_York")->secondsSince1970,
              std::floor(kSample));
}

TEST(DateFormatterTest, ParsingIsStrict) {
    // Fields out of range are refused and not carried over: 30 February does not become 1 March,
    // and 24:00:00 does not become the next midnight. Leftover text after a full match fails as
    // well.
    DateFormatter f("yyyy-MM-dd HH:mm:ss", TimeZone::utc());
    for (const char* bad :
         {"", "2024-02-30 00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00", "2024-01-01 10:61:00",
          "2024-01-01 10:00:00 extra", "2024/01/01 10:00:00", "20x4-01-01 10:00:00"})
        EXPECT_FALSE(f.dateFromString(bad)) << bad;
    EXPECT_TRUE(f.dateFromString("2024-02-29 00:00:00"));
    EXPECT_FALSE(DateFormatter("yyyy VV", TimeZone::utc()).dateFromString("2024 Nowhere/Land"));
    // Inside a quoted part, two quotes in a row stand for one literal quote.
    DateFormatter quoted("'It''s' yyyy", TimeZone::utc());
    EXPECT_EQ(quoted.stringFromDate(Date{0}), "It's 1970");
    DateFormatter styled;
    styled.setTimeZone(TimeZone::utc());
    styled.setDateStyle(DateFormatter::Style::Medium);
    styled.setTimeStyle(DateFormatter::Style::Short);
    EXPECT_EQ(styled.stringFromDate(Date{kSample}), "Mar 10, 2024, 12:34 PM");
}

TEST_F(FixedNow, CalendarUnitsAndDifferencesForRelativeLabels) {
    Calendar cal(zone("Europe/Berlin"));
    Date now = WallClock::now();
    EXPECT_TRUE(cal.isDateInToday(Date{kSample - 3600}));
    auto c = cal.components(now);
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 10);
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.weekday, 1); // Sunday
    // Weeks start on Sunday and week 1 holds 1 January, so it begins on 31 December 2023. The
    // sample Sunday is 70 days later, the first day of week 11.
    EXPECT_EQ(c.weekOfYear, 11);
    EXPECT_EQ(cal.startOfDay(now).secondsSince1970, 1710025200); // 2024-03-09 23:00Z
    EXPECT_EQ(cal.startOf(CalendarUnit::Month, now).secondsSince1970, 1709247600);
    // The sample day is itself a Sunday, so the week starts at the same instant as the day.
    EXPECT_EQ(cal.startOf(CalendarUnit::WeekOfYear, now).secondsSince1970,
              1710025200); // weeks start on Sunday

    auto jan31 = cal.dateFromComponents({.year = 2024, .month = 1, .day = 31, .hour = 10});
    // February 2024 has no day 31, so the result is held at its last day, 29, and does not spill
    // into March.
    EXPECT_EQ(cal.components(cal.dateByAdding(CalendarUnit::Month, 1, jan31)).day, 29);
    EXPECT_EQ(cal.components(cal.dateByAdding(CalendarUnit::Year, -1, jan31)).year, 2023);
    // Adding a day across the spring change keeps the wall-clock time (23 hours pass).
    auto mar30 = cal.dateFromComponents({.year = 2024, .month = 3, .day = 30, .hour = 12});
    auto mar31 = cal.dateByAdding(CalendarUnit::Day, 1, mar30);
    EXPECT_EQ(cal.components(mar31).hour, 12);
    EXPECT_EQ(mar31.secondsSince1970 - mar30.secondsSince1970, 23 * 3600);

    std::vector<CalendarUnit> units{CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::WeekOfYear,
                                    CalendarUnit::Day};
    struct Case {
        double daysAgo;
        int years, months, weeks, days;
    };
    const Case cases[] = {
        {10, 0, 0, 1, 3}, {3, 0, 0, 0, 3}, {-3, 0, 0, 0, -3}, {400, 1, 1, 0, 6}, {0.2, 0, 0, 0, 0}};
    for (const auto& k : cases) {
        // Units are filled from the largest down, each taking what the one before left. 400 days
        // back is 4 February 2023: one year leads to 4 February 2024, one month to 4 March, and 6
        // days remain. A date in the future gives negative counts, and 0.2 days gives zeros.
        auto diff = cal.componentsBetween(units, Date{kSample - k.daysAgo * 86400}, now);
        EXPECT_EQ(diff.year, k.years) << k.daysAgo;
        EXPECT_EQ(diff.month, k.months) << k.daysAgo;
        EXPECT_EQ(diff.weekOfYear, k.weeks) << k.daysAgo;
        EXPECT_EQ(diff.day, k.days) << k.daysAgo;
    }
    // 23:59 yesterday is one whole day back once both ends are taken to the start of their day.
    auto lateYesterday =
        cal.dateFromComponents({.year = 2024, .month = 3, .day = 9, .hour = 23, .minute = 59});
    // Measured directly, 23:59 to 13:34 is under 14 hours and would count as 0 days.
    EXPECT_EQ(
        cal.componentsBetween({CalendarUnit::Day}, cal.startOfDay(lateYesterday), cal.startOfDay(now)).day,
        1);

    auto next = cal.nextDateWithDayOfMonth(1, now);
    ASSERT_TRUE(next);
    EXPECT_EQ(cal.components(*next),
              cal.components(cal.dateFromComponents({.year = 2024, .month = 4, .day = 1})));
    // April has no day 31, so the search passes over it and lands in May.
    EXPECT_EQ(cal.components(*cal.nextDateWithDayOfMonth(
                                 31, cal.dateFromComponents({.year = 2024, .month = 4, .day = 2})))
                  .month,
              5);
}
