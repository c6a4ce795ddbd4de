#pragma once
// Dates in one fixed pattern, whole-unit counts against now, relative labels ("Today",
// "Yesterday", "3 Days") and dates a number of units from now. "Now" is the foundation
// wall clock, so tests fix it.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class DateManager {
public:
    // Unit types: 0 hour, 1 minute, 2 second, 3 day, 4 week, 5 month, anything else year.
    using UnitType = unsigned long;
    using Date = platform::foundation::Date;
    using DateComponents = platform::foundation::DateComponents;

    static constexpr const char* kSharedPattern = "yyyy-MM-dd HH:mm:ss VV";
    static DateManager& sharedInstance();
    static std::shared_ptr<DateManager> initWithParseFormat(const std::string& pattern);
    static std::shared_ptr<DateManager> initWithStyle(platform::foundation::DateFormatter::Style style);

    platform::foundation::DateFormatter formatter;
    platform::foundation::Calendar calender = platform::foundation::Calendar::current();

    void switchToUTC();
    void switchToLocal();
    std::string stringValue(Date date) const;
    std::optional<Date> dateValue(const std::string& text) const;
    // The current date at the formatter's precision.
    Date now() const;
    static platform::foundation::CalendarUnit getUnit(UnitType type);
    // The component of that unit (week of year for weeks).
    std::optional<int> countType(const DateComponents& components, UnitType type) const;
    // Whole units between the start of the unit holding `date` and the start of the unit
    // holding now (positive for a past date).
    long countFrom(UnitType type, Date date) const;
    // The same from now to `date` (positive for a future date).
    long countTo(UnitType type, Date date) const;
    std::string readableFormat(Date date) const;
    Date dateByAdding(UnitType type, int value) const;
    Date dayAfter(int n) const;
    // The start of the next day.
    Date tomorrow() const;
    DateComponents component(UnitType type, int value) const;
};

} // namespace tintora
