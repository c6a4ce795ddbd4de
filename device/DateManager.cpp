/*
 * Formats, parses and compares dates through one formatter and one calendar. Counts, labels and
 * offsets start from now(), which passes the wall clock through the formatter, so the formatter's
 * settings shape them too. The formatter and the calendar hold separate time zones, which the two
 * switch methods move together.
 */
#include "device/DateManager.h"

#include "platform/foundation/WallClock.h"

#include <cstdlib>
#include <mutex>

namespace tintora {

using namespace platform::foundation;

// One manager for the whole process, so switching its zone changes the results for everyone who
// uses it.
DateManager& DateManager::sharedInstance() {
    static std::shared_ptr<DateManager> shared = initWithParseFormat(kSharedPattern);
    return *shared;
}

std::shared_ptr<DateManager> DateManager::initWithParseFormat(const std::string& pattern) {
    auto m = std::make_shared<DateManager>();
    m->formatter.setDateFormat(pattern);
    return m;
}

std::shared_ptr<DateManager> DateManager::initWithStyle(DateFormatter::Style style) {
    auto m = std::make_shared<DateManager>();
    m->formatter.setDateStyle(style);
    m->formatter.setTimeStyle(style);
    return m;
}

// Both zones have to change: the formatter prints and parses, while the calendar decides where a
// day or an hour starts.
void DateManager::switchToUTC() {
    TimeZone utc = TimeZone::withAbbreviation("UTC").value_or(TimeZone::utc());
    formatter.setTimeZone(utc);
    calender.timeZone = utc;
}

void DateManager::switchToLocal() {
    formatter.setTimeZone(TimeZone::local());
    calender.timeZone = TimeZone::local();
}

std::string DateManager::stringValue(Date date) const {
    return formatter.stringFromDate(date);
}

std::optional<Date> DateManager::dateValue(const std::string& text) const {
    return formatter.dateFromString(text);
}

// Prints the clock and parses it back, which drops whatever the pattern omits: with
// kSharedPattern, 10:15:30.75 becomes 10:15:30. If the text does not parse, the clock's own value
// is returned.
Date DateManager::now() const {
    const Date real = WallClock::now();
    return dateValue(stringValue(real)).value_or(real);
}

CalendarUnit DateManager::getUnit(UnitType type) {
    switch (type) {
    case 0:
        return CalendarUnit::Hour;
    case 1:
        return CalendarUnit::Minute;
    case 2:
        return CalendarUnit::Second;
    case 3:
        return CalendarUnit::Day;
    case 4:
        return CalendarUnit::WeekOfYear;
    case 5:
        return CalendarUnit::Month;
    default:
        return CalendarUnit::Year;
    }
}

std::optional<int> DateManager::countType(const DateComponents& components, UnitType type) const {
    return components.value(getUnit(type));
}

// Both ends are cut to the start of their unit first, so this counts boundaries crossed, not time
// elapsed: in hours, 10:59 to 11:01 gives 1.
long DateManager::countFrom(UnitType type, Date date) const {
    const CalendarUnit unit = getUnit(type);
    const Date from = calender.startOf(unit, date);
    const Date to = calender.startOf(unit, now());
    return calender.componentsBetween({unit}, from, to).value(unit).value_or(0);
}

long DateManager::countTo(UnitType type, Date date) const {
    const CalendarUnit unit = getUnit(type);
    const Date from = calender.startOf(unit, now());
    const Date to = calender.startOf(unit, date);
    return calender.componentsBetween({unit}, from, to).value(unit).value_or(0);
}

// Unlike countFrom, this splits the uncut gap into years, months, weeks and days and shows just
// the largest nonzero part: 10 days is 1 week and 3 days, so "1 Week". Direction shows for a
// single day alone; 3 days ahead also reads "3 Days".
std::string DateManager::readableFormat(Date date) const {
    const auto diff = calender.componentsBetween(
        {CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::WeekOfYear, CalendarUnit::Day}, date, now());
    const long years = std::labs(diff.year.value_or(0));
    const long months = std::labs(diff.month.value_or(0));
    const long weeks = std::labs(diff.weekOfYear.value_or(0));
    const long signedDays = diff.day.value_or(0);
    const long days = std::labs(signedDays);
    auto label = [](long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (years != 0) return label(years, "Year", "Years");
    if (months != 0) return label(months, "Month", "Months");
    if (weeks != 0) return label(weeks, "Week", "Weeks");
    if (days == 0) return "Today";
    // The gap runs from the date to now, so a future date gives a negative day.
    if (days == 1) return signedDays < 0 ? "Tomorrow" : "Yesterday";
    return std::to_string(days) + " Days";
}

DateComponents DateManager::component(UnitType type, int value) const {
    DateComponents c;
    c.setValue(type == 4 ? CalendarUnit::WeekOfMonth : getUnit(type), value);
    return c;
}

Date DateManager::dateByAdding(UnitType type, int value) const {
    return calender.dateByAdding(component(type, value), now());
}

Date DateManager::dayAfter(int n) const {
    return dateByAdding(3, n);
}

// Adds the day before cutting to its start, so 15:00 on the 4th gives 00:00 on the 5th.
Date DateManager::tomorrow() const {
    return calender.startOfDay(calender.dateByAdding(CalendarUnit::Day, 1, now()));
}

} // namespace tintora
