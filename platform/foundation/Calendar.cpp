/*
 * Converts between instants and calendar fields in the calendar's time zone, and does date
 * arithmetic on top. An instant is split into a local day number, counted from 1970-01-01, and the
 * seconds into that day; year, month, weekday and week number all follow from the day number by
 * integer arithmetic. Results built from a day number go back through the zone to become an
 * instant again. Adding hours or smaller units skips that round trip and counts elapsed time, so a
 * clock change matters only to days and larger units.
 */
#include "platform/foundation/Calendar.h"

#include "platform/foundation/WallClock.h"

#include <algorithm>
#include <cmath>

namespace platform::foundation {

namespace {

// Day number of a date, 1970-01-01 being 0. The year is taken to start in March, which puts the
// leap day last, and time is cut into eras of 400 years, or 146097 days. For 1970-01-01 the
// shifted year is 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468
// = 0. Needs m in 1..12 and d of at least 1, since the day of the year is unsigned.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based year and eras. The divisions in yoe take
// out the leap days already passed, so that dividing by 365 gives the year of the era. Day 0 gives
// doe 135080, yoe 369, doy 306 and mp 10, which is January 1, and the last line moves 1969 on to
// 1970.
void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

// m must be in 1..12, as it indexes the table; callers bring months into range first. 2000 is a
// leap year, 1900 is not.
int daysInMonth(std::int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// 1 = Sunday ... 7 = Saturday; 1970-01-01 was a Thursday.
int weekdayOfDays(std::int64_t days) {
    // days % 7 is negative before 1970, down to -6, and adding 11 makes it positive again. Day 0
    // gives 11 % 7 + 1 = 5, Thursday; day -1 gives 4, Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7) + 1;
}

// Rounds down, not towards zero, so one second before 1970 falls on day -1 at second 86399 and not
// on day 0.
double floorDiv(double a, double b) {
    return std::floor(a / b);
}

// Wall-clock fields in a zone, as whole days since 1970 plus seconds into the day.
struct Wall {
    // Negative before 1970.
    std::int64_t days;
    // Counted from local midnight, with the fraction of a second kept.
    double secondsOfDay;
};

} // namespace

std::optional<int> DateComponents::value(CalendarUnit unit) const {
    switch (unit) {
    case CalendarUnit::Year:
        return year;
    case CalendarUnit::Month:
        return month;
    case CalendarUnit::WeekOfYear:
        return weekOfYear;
    case CalendarUnit::WeekOfMonth:
        return weekOfMonth;
    case CalendarUnit::Day:
        return day;
    case CalendarUnit::Weekday:
        return weekday;
    case CalendarUnit::Hour:
        return hour;
    case CalendarUnit::Minute:
        return minute;
    case CalendarUnit::Second:
        return second;
    case CalendarUnit::Nanosecond:
        return nanosecond;
    }
    // Reached only for a value outside the units listed. dayOfYear has no unit here and is read
    // from its field.
    return std::nullopt;
}

void DateComponents::setValue(CalendarUnit unit, int v) {
    switch (unit) {
    case CalendarUnit::Year:
        year = v;
        break;
    case CalendarUnit::Month:
        month = v;
        break;
    case CalendarUnit::WeekOfYear:
        weekOfYear = v;
        break;
    case CalendarUnit::WeekOfMonth:
        weekOfMonth = v;
        break;
    case CalendarUnit::Day:
        day = v;
        break;
    case CalendarUnit::Weekday:
        weekday = v;
        break;
    case CalendarUnit::Hour:
        hour = v;
        break;
    case CalendarUnit::Minute:
        minute = v;
        break;
    case CalendarUnit::Second:
        second = v;
        break;
    case CalendarUnit::Nanosecond:
        nanosecond = v;
        break;
    }
}

Calendar::Calendar(TimeZone zone) : timeZone(std::move(zone)) {}

namespace {
Wall wallOf(const TimeZone& zone, Date date) {
    // The offset in force at this very instant, so dates on either side of a clock change each get
    // their own.
    double local = date.secondsSince1970 + zone.secondsFromGMT(date);
    double days = floorDiv(local, 86400);
    return Wall{static_cast<std::int64_t>(days), local - days * 86400};
}

// The way back from wallOf. The instant is not known yet, so the zone is asked for the offset by
// local time; which offset a skipped or repeated hour gets is its decision. Seconds beyond one day
// simply carry into the next.
Date fromWall(const TimeZone& zone, std::int64_t days, double secondsOfDay) {
    double local = static_cast<double>(days) * 86400 + secondsOfDay;
    return Date{local - zone.secondsFromGMTForLocalTime(local)};
}

// Week number of `days` in the period that starts at `periodStart`, with the calendar's
// week rules. Week 1 is the first week holding at least `minDays` days of the period.
int weekNumber(std::int64_t days, std::int64_t periodStart, int firstWeekday, int minDays) {
    // Expects days not to lie before periodStart. With a period starting on a Thursday (5) and
    // weeks on Monday (2), offset is 3, so the first week holds 4 days of the period: it is week 1
    // when minDays is 4, and week 0 when minDays is 5. A result of 0 means the day belongs to the
    // last week of the period before.
    int offset =
        (weekdayOfDays(periodStart) - firstWeekday + 7) % 7; // days of the period's first week before it
    std::int64_t firstWeekStart = periodStart - offset;
    int n = static_cast<int>((days - firstWeekStart) / 7) + 1;
    if (7 - offset < minDays) --n; // the first partial week is too short to count
    return n;
}
} // namespace

DateComponents Calendar::components(Date date) const {
    Wall w = wallOf(timeZone, date);
    std::int64_t y;
    int m, d;
    civilFromDays(w.days, y, m, d);
    DateComponents c;
    c.year = static_cast<int>(y);
    c.month = m;
    c.day = d;
    double secs = w.secondsOfDay;
    int whole = static_cast<int>(std::floor(secs));
    c.hour = whole / 3600;
    c.minute = whole / 60 % 60;
    c.second = whole % 60;
    c.nanosecond = static_cast<int>(std::lround((secs - whole) * 1e9));
    // A fraction just under one second can round up to a full 1e9; it is held at the top value,
    // because the seconds have been set already.
    if (*c.nanosecond >= 1000000000) *c.nanosecond = 999999999;
    c.weekday = weekdayOfDays(w.days);
    std::int64_t jan1 = daysFromCivil(y, 1, 1);
    c.dayOfYear = static_cast<int>(w.days - jan1) + 1;
    int week = weekNumber(w.days, jan1, firstWeekday, minimumDaysInFirstWeek);
    // The last days of December may belong to week 1 of the next year.
    std::int64_t nextJan1 = daysFromCivil(y + 1, 1, 1);
    // With weeks from Monday and a minimum of 4 days, 2025-01-01 is a Wednesday, so nextOffset is
    // 2 and 5 days of that week fall in 2025: 2024-12-30 is in week 1. The year field still says
    // 2024, so year and weekOfYear together do not name a week.
    int nextOffset = (weekdayOfDays(nextJan1) - firstWeekday + 7) % 7;
    if (7 - nextOffset >= minimumDaysInFirstWeek && w.days >= nextJan1 - nextOffset) week = 1;
    if (week == 0) // the first days of January may belong to the last week of the year before
        week = weekNumber(w.days, daysFromCivil(y - 1, 1, 1), firstWeekday, minimumDaysInFirstWeek);
    c.weekOfYear = week;
    // Left at 0 for days in a first week too short to count; unlike weekOfYear it is not
    // renumbered in the period before.
    c.weekOfMonth = weekNumber(w.days, daysFromCivil(y, m, 1), firstWeekday, minimumDaysInFirstWeek);
    return c;
}

int Calendar::component(CalendarUnit unit, Date date) const {
    return components(date).value(unit).value_or(0);
}

// Absent fields default to midnight on 1970-01-01, and the week and weekday fields are not looked
// at. Values out of range carry over: month 14 of 2023 is February 2024, and month 0 is December
// of the year before.
Date Calendar::dateFromComponents(const DateComponents& c) const {
    std::int64_t y = c.year.value_or(1970);
    std::int64_t m = c.month.value_or(1) - 1; // months roll into years
    y += static_cast<std::int64_t>(std::floor(m / 12.0));
    m = ((m % 12) + 12) % 12 + 1;
    // The day is added to the first of the month instead of being passed in, so day 0 is the last
    // day of the month before and day 32 of January is February 1.
    std::int64_t days = daysFromCivil(y, static_cast<int>(m), 1) + c.day.value_or(1) - 1;
    double secs = c.hour.value_or(0) * 3600.0 + c.minute.value_or(0) * 60.0 + c.second.value_or(0) +
                  c.nanosecond.value_or(0) / 1e9;
    return fromWall(timeZone, days, secs);
}

Date Calendar::startOfDay(Date date) const {
    return startOf(CalendarUnit::Day, date);
}

// For a day or longer, local midnight is built anew through the zone, since its offset may differ
// from the one at `date`. For an hour or shorter, the remainder is taken off the instant itself,
// which keeps the right one of two repeated hours.
Date Calendar::startOf(CalendarUnit unit, Date date) const {
    Wall w = wallOf(timeZone, date);
    std::int64_t y;
    int m, d;
    civilFromDays(w.days, y, m, d);
    switch (unit) {
    case CalendarUnit::Year:
        return fromWall(timeZone, daysFromCivil(y, 1, 1), 0);
    case CalendarUnit::Month:
        return fromWall(timeZone, daysFromCivil(y, m, 1), 0);
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth:
    case CalendarUnit::Weekday: {
        // Days since the week began: for a Wednesday (4) with weeks from Monday (2), back is 2.
        int back = (weekdayOfDays(w.days) - firstWeekday + 7) % 7;
        return fromWall(timeZone, w.days - back, 0);
    }
    case CalendarUnit::Day:
        return fromWall(timeZone, w.days, 0);
    case CalendarUnit::Hour:
        return Date{date.secondsSince1970 - std::fmod(w.secondsOfDay, 3600.0)};
    case CalendarUnit::Minute:
        return Date{date.secondsSince1970 - std::fmod(w.secondsOfDay, 60.0)};
    case CalendarUnit::Second:
    case CalendarUnit::Nanosecond:
        return Date{date.secondsSince1970 - std::fmod(w.secondsOfDay, 1.0)};
    }
    return date;
}

// Hours and smaller units add elapsed time. Days and larger units move the local date and keep the
// time of day, so one day across a clock change may last 23 or 25 hours.
Date Calendar::dateByAdding(CalendarUnit unit, int amount, Date date) const {
    switch (unit) {
    case CalendarUnit::Hour:
        return Date{date.secondsSince1970 + amount * 3600.0};
    case CalendarUnit::Minute:
        return Date{date.secondsSince1970 + amount * 60.0};
    case CalendarUnit::Second:
        return Date{date.secondsSince1970 + amount};
    case CalendarUnit::Nanosecond:
        return Date{date.secondsSince1970 + amount / 1e9};
    default:
        break;
    }
    Wall w = wallOf(timeZone, date);
    std::int64_t y;
    int m, d;
    civilFromDays(w.days, y, m, d);
    std::int64_t days = w.days;
    if (unit == CalendarUnit::Year || unit == CalendarUnit::Month) {
        // Months are counted from year 0, so a single floor division handles both directions.
        // 2024-01-31 plus one month is 24289, giving year 2024 and month 2, and the day is cut
        // from 31 to 29 to stay within February.
        std::int64_t months = (y * 12 + (m - 1)) + (unit == CalendarUnit::Year ? 12LL * amount : amount);
        std::int64_t ny = static_cast<std::int64_t>(std::floor(months / 12.0));
        int nm = static_cast<int>(months - ny * 12) + 1;
        days = daysFromCivil(ny, nm, std::min(d, daysInMonth(ny, nm)));
    } else if (unit == CalendarUnit::WeekOfYear || unit == CalendarUnit::WeekOfMonth) {
        days += 7LL * amount;
    } else { // Day, Weekday
        days += amount;
    }
    return fromWall(timeZone, days, w.secondsOfDay);
}

// The order shows when a month is cut short: 2023-01-30 plus one month and one day is February 28,
// then March 1, while the day first would end on February 28. Zero amounts are skipped, which
// spares the date a trip through local time.
Date Calendar::dateByAdding(const DateComponents& amounts, Date date) const {
    // Largest first, as the platform's calendar does.
    for (auto unit : {CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::WeekOfYear,
                      CalendarUnit::WeekOfMonth, CalendarUnit::Day, CalendarUnit::Weekday, CalendarUnit::Hour,
                      CalendarUnit::Minute, CalendarUnit::Second, CalendarUnit::Nanosecond})
        if (auto v = amounts.value(unit); v && *v) date = dateByAdding(unit, *v, date);
    return date;
}

// Units are worked through from largest to smallest whatever order the caller lists them in, each
// measured from where the one before left the cursor. From 2023-01-31 to 2023-03-01 in months and
// days, one month reaches February 28 and one day is left. Units not asked for stay unset, and
// counts are zero or negative when `to` is earlier.
DateComponents Calendar::componentsBetween(const std::vector<CalendarUnit>& units, Date from, Date to) const {
    static const CalendarUnit kOrder[] = {
        CalendarUnit::Year,   CalendarUnit::Month,     CalendarUnit::WeekOfYear, CalendarUnit::WeekOfMonth,
        CalendarUnit::Day,    CalendarUnit::Weekday,   CalendarUnit::Hour,       CalendarUnit::Minute,
        CalendarUnit::Second, CalendarUnit::Nanosecond};
    DateComponents out;
    Date cursor = from;
    bool forward = to.secondsSince1970 >= from.secondsSince1970;
    // True while d has not gone past `to`, in whichever direction the count runs.
    auto within = [&](Date d) {
        return forward ? d.secondsSince1970 <= to.secondsSince1970
                       : d.secondsSince1970 >= to.secondsSince1970;
    };
    for (auto unit : kOrder) {
        if (std::find(units.begin(), units.end(), unit) == units.end()) continue;
        // Estimate from the elapsed time, then step to the exact count.
        double span = to.secondsSince1970 - cursor.secondsSince1970;
        double unitSeconds = 1;
        switch (unit) {
        case CalendarUnit::Year:
            unitSeconds = 365.2425 * 86400;
            break;
        case CalendarUnit::Month:
            unitSeconds = 30.436875 * 86400;
            break;
        case CalendarUnit::WeekOfYear:
        case CalendarUnit::WeekOfMonth:
            unitSeconds = 7 * 86400;
            break;
        case CalendarUnit::Day:
        case CalendarUnit::Weekday:
            unitSeconds = 86400;
            break;
        case CalendarUnit::Hour:
            unitSeconds = 3600;
            break;
        case CalendarUnit::Minute:
            unitSeconds = 60;
            break;
        case CalendarUnit::Second:
            unitSeconds = 1;
            break;
        case CalendarUnit::Nanosecond:
            unitSeconds = 1e-9;
            break;
        }
        double estimate = std::trunc(span / unitSeconds);
        if (!std::isfinite(estimate) || std::fabs(estimate) > 2e9) estimate = 0;
        int n = static_cast<int>(estimate);
        int step = forward ? 1 : -1;
        // Average lengths miss real months, years and clock changes, so the first loop pulls back
        // an estimate that overshot and the second extends one that fell short.
        while (n != 0 && !within(dateByAdding(unit, n, cursor)))
            n -= step;
        while (within(dateByAdding(unit, n + step, cursor)))
            n += step;
        out.setValue(unit, n);
        cursor = dateByAdding(unit, n, cursor);
    }
    return out;
}

// Gives local midnight of the next such day, strictly after the day `after` falls on: asked for 15
// on the 15th, it answers with next month. Asked for 31 on April 10, it passes over April and
// gives May 31.
std::optional<Date> Calendar::nextDateWithDayOfMonth(int day, Date after) const {
    if (day < 1 || day > 31) return std::nullopt;
    Wall w = wallOf(timeZone, after);
    std::int64_t y;
    int m, d;
    civilFromDays(w.days, y, m, d);
    // Later this month if the day exists and is ahead, otherwise the next month that has it.
    for (int k = 0; k < 24; ++k) {
        std::int64_t months = y * 12 + (m - 1) + k;
        std::int64_t ny = static_cast<std::int64_t>(std::floor(months / 12.0));
        int nm = static_cast<int>(months - ny * 12) + 1;
        if (day > daysInMonth(ny, nm)) continue;
        std::int64_t candidate = daysFromCivil(ny, nm, day);
        if (candidate > w.days) return fromWall(timeZone, candidate, 0);
    }
    return std::nullopt;
}

bool Calendar::isSameDay(Date a, Date b) const {
    // Days are compared in this calendar's zone, so the same two instants may share a day in one
    // zone and not in another.
    return wallOf(timeZone, a).days == wallOf(timeZone, b).days;
}

bool Calendar::isDateInToday(Date date) const {
    return isSameDay(date, WallClock::now());
}

} // namespace platform::foundation
