#pragma once
// Formats and parses dates with the platform's pattern letters, in English (the fixed
// "POSIX" locale), in a chosen time zone:
//   G era · y/yyyy year, yy two-digit year · M/MM month, MMM "Jan", MMMM "January",
//   MMMMM "J" (L the same) · d/dd day · D day of year · E/EE/EEE "Mon", EEEE "Monday",
//   EEEEE "M" · a "AM"/"PM" · h/hh 1-12 · H/HH 0-23 · K 0-11 · k 1-24 · m/mm · s/ss ·
//   S.. fraction of a second · Z/ZZ/ZZZ "-0800", ZZZZ "GMT-08:00", ZZZZZ "-08:00" or "Z" ·
//   x/xx/xxx and X/XX/XXX ISO offsets (X writes "Z" for zero) · z/zz/zzz abbreviation
//   ("PST", "GMT+1"), zzzz "GMT-08:00" · VV zone identifier ("Europe/Berlin") ·
//   'text' literal text, '' a quote. Other letters are refused (the pattern formats as
//   written and nothing parses).
// Parsing is strict: the whole text must match; a zone in the text wins over the
// formatter's zone; missing fields default to 1970-01-01 00:00:00 in the formatter's zone.

#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    DateFormatter();
    explicit DateFormatter(const std::string& pattern, TimeZone zone = TimeZone::local());

    const std::string& dateFormat() const { return m_pattern; }
    void setDateFormat(const std::string& pattern);
    // Sets the pattern from styles, as the English locale shows them ("M/d/yy", "MMM d, y",
    // "MMMM d, y", "EEEE, MMMM d, y"; "h:mm a", "h:mm:ss a", "h:mm:ss a z").
    void setDateStyle(Style style);
    void setTimeStyle(Style style);

    const TimeZone& timeZone() const { return m_zone; }
    void setTimeZone(TimeZone zone) { m_zone = std::move(zone); }

    std::string stringFromDate(Date date) const;
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Token {
        char letter = 0; // 0 for literal text
        int count = 0;
        std::string literal;
    };
    void rebuildFromStyles();
    std::vector<Token> m_tokens;
    std::string m_pattern;
    TimeZone m_zone;
    Style m_dateStyle = Style::None, m_timeStyle = Style::None;
};

} // namespace platform::foundation
