#pragma once
// The Gregorian calendar in a time zone: splitting dates into components, building dates
// from components, the start of a day/week/month/year, adding calendar amounts (adding a
// month to 31 January gives the last day of February) and whole-unit differences.
// Weekdays run 1 (Sunday) to 7 (Saturday); weeks start on `firstWeekday`.

#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <vector>

namespace platform::foundation {

enum class CalendarUnit {
    Year,
    Month,
    WeekOfYear,
    WeekOfMonth,
    Day,
    Weekday,
    Hour,
    Minute,
    Second,
    Nanosecond
};

struct DateComponents {
    std::optional<int> year{}, month{}, day{}, hour{}, minute{}, second{}, nanosecond{};
    std::optional<int> weekday{}, weekOfYear{}, weekOfMonth{}, dayOfYear{};
    std::optional<int> value(CalendarUnit unit) const;
    void setValue(CalendarUnit unit, int value);
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    explicit Calendar(TimeZone zone = TimeZone::local());
    // The user's calendar: Gregorian in the local time zone.
    static Calendar current() { return Calendar(TimeZone::local()); }

    TimeZone timeZone;
    int firstWeekday = 1;           // Sunday
    int minimumDaysInFirstWeek = 1; // week 1 is the week that holds 1 January

    // Every component of `date`.
    DateComponents components(Date date) const;
    int component(CalendarUnit unit, Date date) const;
    // Missing components default to 1970-01-01 00:00:00. Out-of-range values roll over
    // (month 13 is January of the next year, day 0 the last day of the month before).
    Date dateFromComponents(const DateComponents& components) const;

    Date startOfDay(Date date) const;
    // The first instant of the unit that holds `date` (Year, Month, WeekOfYear/WeekOfMonth
    // = the week, Day, Hour, Minute, Second).
    Date startOf(CalendarUnit unit, Date date) const;

    // Day and larger units keep the wall-clock time (across daylight-saving changes);
    // hours and smaller are exact elapsed seconds.
    Date dateByAdding(CalendarUnit unit, int amount, Date date) const;
    Date dateByAdding(const DateComponents& amounts, Date date) const;

    // The whole units from `from` to `to`, largest unit first, each taken from what the
    // larger ones leave (negative when `to` is earlier). WeekOfYear/WeekOfMonth count weeks.
    DateComponents componentsBetween(const std::vector<CalendarUnit>& units, Date from, Date to) const;

    // The first start of a day after `date` whose day of the month is `day`.
    std::optional<Date> nextDateWithDayOfMonth(int day, Date after) const;

    bool isDateInToday(Date date) const;
    bool isSameDay(Date a, Date b) const;
};

} // namespace platform::foundation
