/*
 * Turns dates into text and text back into dates by following a pattern such as "yyyy-MM-dd
 * HH:mm". The pattern, set directly or composed from a date and a time style, is split once into
 * letter runs and literal text, and formatting and parsing both walk that same token list.
 * Formatting asks Calendar for the fields in the formatter's zone and appends one piece per token.
 * Parsing moves a cursor through the text, collects fields, and reconciles them only after the
 * last token, since the hour, the AM/PM mark, the year and the zone may come in any order. Text
 * that doesn't fit gives no date.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/WallClock.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace platform::foundation {

namespace {

// Indexed by month minus 1. The three-letter short forms are cut from these names, for writing and
// for parsing alike.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Starts at Sunday because Calendar numbers weekdays from 1 for Sunday, so the index is weekday
// minus 1.
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// The width counts digits only and the sign goes in front afterwards, so -5 at width 2 gives
// "-05". A number longer than the width is kept whole: 2024 at width 1 stays "2024".
std::string padded(std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// "+hhmm", "+hh:mm", "GMT+h[:mm]" and "Z" forms of an offset.
std::string offsetText(int offset, bool colon, bool zForZero, bool gmtForm = false) {
    if (zForZero && offset == 0) return "Z";
    // Works on the absolute value so that the sign is written once and the division doesn't yield
    // negative minutes: -12600 gives 3 hours and 210 % 60 = 30 minutes, hence "-0330".
    int a = std::abs(offset);
    std::string out = gmtForm ? "GMT" : "";
    if (gmtForm && offset == 0) return out;
    out += offset < 0 ? '-' : '+';
    out += padded(a / 3600, 2);
    if (colon) out += ':';
    out += padded(a / 60 % 60, 2);
    return out;
}

// Tells dateFromString whether the next token starts with a digit, which decides how many digits
// the current one may take. Three or more M's stand for a month name, so they don't count;
// literals, with letter 0, fall to the default.
bool isNumericToken(char letter, int count) {
    switch (letter) {
    case 'y':
    case 'u':
    case 'd':
    case 'D':
    case 'h':
    case 'H':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S':
        return true;
    case 'M':
    case 'L':
        return count <= 2;
    default:
        return false;
    }
}

// The casts to unsigned char matter: tolower is undefined for negative values, which a plain char
// may hold for non-ASCII bytes.
bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

} // namespace

DateFormatter::DateFormatter() : m_zone(TimeZone::local()) {}

DateFormatter::DateFormatter(const std::string& pattern, TimeZone zone) : m_zone(std::move(zone)) {
    setDateFormat(pattern);
}

// Splits the pattern into runs of one repeated letter and literal text, replacing the earlier
// tokens. "yyyy-MM" becomes y with count 4, the literal "-", and M with count 2.
void DateFormatter::setDateFormat(const std::string& pattern) {
    m_pattern = pattern;
    m_tokens.clear();
    std::size_t i = 0;
    // Adjoining literal pieces are merged into one token. Letter 0 marks a literal, so the walkers
    // can tell it from a pattern letter.
    auto literal = [&](const std::string& text) {
        if (!m_tokens.empty() && m_tokens.back().letter == 0)
            m_tokens.back().literal += text;
        else
            m_tokens.push_back(Token{0, 0, text});
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            m_tokens.push_back(Token{c, static_cast<int>(j - i), {}});
            i = j;
        } else if (c == '\'') {
            // Two quotes in a row outside a quoted part stand for one quote character.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::string text;
            ++i;
            // Copies up to the closing quote, so letters in here are not read as fields. A doubled
            // quote adds one quote and carries on: 'o''clock' yields o'clock. With no closing
            // quote, the rest of the pattern is literal.
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += pattern[i++];
            }
            literal(text);
        } else {
            literal(std::string(1, c));
            ++i;
        }
    }
}

// Composes a pattern from both styles and hands it to setDateFormat, so setting either style
// replaces a pattern that was set directly. With both styles None the pattern is empty and
// formatting gives an empty string.
void DateFormatter::rebuildFromStyles() {
    std::string date, time;
    switch (m_dateStyle) {
    case Style::Short:
        date = "M/d/yy";
        break;
    case Style::Medium:
        date = "MMM d, y";
        break;
    case Style::Long:
        date = "MMMM d, y";
        break;
    case Style::Full:
        date = "EEEE, MMMM d, y";
        break;
    case Style::None:
        break;
    }
    switch (m_timeStyle) {
    case Style::Short:
        time = "h:mm a";
        break;
    case Style::Medium:
        time = "h:mm:ss a";
        break;
    case Style::Long:
        time = "h:mm:ss a z";
        break;
    case Style::Full:
        time = "h:mm:ss a zzzz";
        break;
    case Style::None:
        break;
    }
    // The date style alone picks the joiner. The word "at" is quoted because its letters would
    // otherwise become pattern fields. Long date with Short time gives "MMMM d, y 'at' h:mm a".
    std::string joiner = (m_dateStyle == Style::Long || m_dateStyle == Style::Full) ? " 'at' " : ", ";
    // The joiner is used only when both halves are present.
    setDateFormat(date.empty() ? time : time.empty() ? date : date + joiner + time);
}

void DateFormatter::setDateStyle(Style style) {
    m_dateStyle = style;
    rebuildFromStyles();
}

void DateFormatter::setTimeStyle(Style style) {
    m_timeStyle = style;
    rebuildFromStyles();
}

std::string DateFormatter::stringFromDate(Date date) const {
    Calendar cal(m_zone);
    // The fields are dereferenced below without a check, which relies on components() filling in
    // every one of them.
    auto c = cal.components(date);
    // The offset is asked for at this date, not for now, so it follows the daylight-saving state
    // of the date being written.
    int offset = m_zone.secondsFromGMT(date);
    std::string out;
    for (const auto& t : m_tokens) {
        int n = t.count;
        switch (t.letter) {
        case 0:
            out += t.literal;
            break;
        case 'G':
            out += *c.year > 0 ? (n == 4 ? "Anno Domini" : "AD") : (n == 4 ? "Before Christ" : "BC");
            break;
        case 'y':
        case 'u':
            // The remainder takes the sign of the year in C++, so 100 is added and the remainder
            // taken again: -5 becomes 95, while 1997 gives 97. Other counts set a minimum width
            // and never shorten the year.
            out += n == 2 ? padded(((*c.year % 100) + 100) % 100, 2) : padded(*c.year, n);
            break;
        case 'M':
        case 'L':
            if (n <= 2)
                out += padded(*c.month, n);
            else if (n == 3)
                out += std::string(kMonths[*c.month - 1]).substr(0, 3);
            else if (n == 4)
                out += kMonths[*c.month - 1];
            else
                out += kMonths[*c.month - 1][0];
            break;
        case 'd':
            out += padded(*c.day, n);
            break;
        case 'D':
            out += padded(*c.dayOfYear, n);
            break;
        case 'E':
        case 'e':
        case 'c':
            // One or two of e or c give the weekday number, with Sunday as 1, while E gives a name
            // at any count. Six or more letters give the first two letters of the name.
            if ((t.letter != 'E' && n <= 2))
                out += padded(*c.weekday, n);
            else if (n <= 3)
                out += std::string(kWeekdays[*c.weekday - 1]).substr(0, 3);
            else if (n == 4)
                out += kWeekdays[*c.weekday - 1];
            else if (n == 5)
                out += kWeekdays[*c.weekday - 1][0];
            else
                out += std::string(kWeekdays[*c.weekday - 1]).substr(0, 2);
            break;
        case 'a':
            out += *c.hour < 12 ? "AM" : "PM";
            break;
        case 'h':
            // The 12-hour clock has no zero: hours 0 and 12 both show as 12, and 13 shows as 1.
            out += padded(*c.hour % 12 == 0 ? 12 : *c.hour % 12, n);
            break;
        case 'H':
            out += padded(*c.hour, n);
            break;
        case 'K':
            out += padded(*c.hour % 12, n);
            break;
        case 'k':
            // Counts hours 1 to 24, so midnight is written as 24.
            out += padded(*c.hour == 0 ? 24 : *c.hour, n);
            break;
        case 'm':
            out += padded(*c.minute, n);
            break;
        case 's':
            out += padded(*c.second, n);
            break;
        case 'S': {
            // Padding to nine digits first keeps the leading zeros: 5000000 ns is "005000000", and
            // SSS takes "005". Digits are cut off, not rounded, so the text can't carry over into
            // the next second.
            std::string frac = padded(*c.nanosecond, 9);
            if (n <= 9)
                out += frac.substr(0, static_cast<std::size_t>(n));
            else
                out += frac + std::string(static_cast<std::size_t>(n - 9), '0');
            break;
        }
        case 'Z':
            // For an offset of 19800 seconds, one to three letters give "+0530", four give
            // "GMT+05:30" and five or more give "+05:30". Only the longest form writes "Z" for
            // zero.
            if (n <= 3)
                out += offsetText(offset, false, false);
            else if (n == 4)
                out += offset == 0 ? "GMT" : offsetText(offset, true, false, true);
            else
                out += offsetText(offset, true, true);
            break;
        case 'x':
        case 'X': {
            bool z = t.letter == 'X';
            // The one-letter form shows minutes only when the offset isn't a whole number of
            // hours: 3600 gives "+01", 19800 gives "+0530".
            if (n == 1) {
                if (z && offset == 0)
                    out += "Z";
                else {
                    out += offset < 0 ? '-' : '+';
                    out += padded(std::abs(offset) / 3600, 2);
                    if (std::abs(offset) % 3600) out += padded(std::abs(offset) / 60 % 60, 2);
                }
            } else {
                // Counts 3 and 5 put in the colon. Only the capital letter turns a zero offset
                // into "Z"; the small one writes it in digits.
                out += offsetText(offset, n == 3 || n == 5, z);
            }
            break;
        }
        case 'z':
            if (n <= 3)
                out += m_zone.abbreviation(date);
            else
                out += offset == 0 ? "GMT" : offsetText(offset, true, false, true);
            break;
        case 'V':
        case 'v':
            out += m_zone.identifier();
            break;
        default:
            // A letter without a meaning here is copied as it stood in the pattern, as many times
            // as it was repeated.
            out += std::string(static_cast<std::size_t>(n), t.letter);
            break;
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    // The cursor shared by the lambdas and the token loop. It advances only over characters that
    // were there, so it never passes the end of the text and substr(pos) can't throw.
    std::size_t pos = 0;
    DateComponents c;
    std::optional<int> pm, hour12, dayOfYear;
    std::optional<TimeZone> zone;
    std::optional<int> parsedOffset;
    bool twoDigitYear = false;
    double fraction = 0;

    // Reads up to maxCount digits at the cursor and fails with fewer than minCount. No sign is
    // accepted, so the fields it yields are never negative.
    auto digits = [&](int minCount, int maxCount) -> std::optional<std::int64_t> {
        std::size_t start = pos;
        std::int64_t v = 0;
        while (pos < text.size() && static_cast<int>(pos - start) < maxCount &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            v = v * 10 + (text[pos++] - '0');
        if (static_cast<int>(pos - start) < minCount) return std::nullopt;
        return v;
    };
    // Offsets: "Z", "GMT", "GMT+1", "UTC-05:30", "+0530", "+05:30", "+05".
    auto offset = [&]() -> std::optional<int> {
        // Returns seconds east of GMT, or nothing when no valid offset is found. The cursor may
        // already have moved on failure, so a caller that wants to try something else must put it
        // back.
        if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
            ++pos;
            return 0;
        }
        bool gmt = false;
        if (startsWithNoCase(text.substr(pos), "GMT") || startsWithNoCase(text.substr(pos), "UTC")) {
            pos += 3;
            gmt = true;
        }
        if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
            // A bare "GMT" or "UTC" is a complete offset of zero; without that prefix a sign is
            // required.
            if (gmt) return 0;
            return std::nullopt;
        }
        int sign = text[pos++] == '-' ? -1 : 1;
        auto h = digits(1, 2);
        if (!h) return std::nullopt;
        std::int64_t m = 0;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            auto mm = digits(2, 2);
            if (!mm) return std::nullopt;
            m = *mm;
        } else if (pos + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            auto mm = digits(2, 2);
            if (!mm) return std::nullopt;
            m = *mm;
        }
        if (*h > 18 || m > 59) return std::nullopt;
        return sign * static_cast<int>(*h * 3600 + m * 60);
    };

    // Each token must match at the cursor or the whole parse fails. Looking one token ahead
    // settles unseparated digits: for "Hmm" and "930", H is followed by a number and takes only
    // "9", leaving "30" for the minutes.
    for (std::size_t k = 0; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        int n = t.count;
        bool adjacentNumber =
            k + 1 < m_tokens.size() && isNumericToken(m_tokens[k + 1].letter, m_tokens[k + 1].count);
        // A numeric field directly followed by another takes exactly its own width.
        int maxWidth = adjacentNumber ? std::max(n, 1) : 9;
        if (t.letter == 0) {
            // Literals must match in full, spaces and punctuation included, though letter case is
            // ignored.
            if (!startsWithNoCase(text.substr(pos), t.literal)) return std::nullopt;
            pos += t.literal.size();
            continue;
        }
        switch (t.letter) {
        case 'G':
            if (startsWithNoCase(text.substr(pos), "AD"))
                pos += 2;
            else
                return std::nullopt;
            break;
        case 'y':
        case 'u': {
            // "yy" takes exactly two digits and marks the year for the century step below. That
            // depends on the pattern and not the text, so "24" read with "y" is the year 24.
            auto v = digits(n == 2 ? 2 : 1, n == 2 ? 2 : std::max(maxWidth, n));
            if (!v) return std::nullopt;
            twoDigitYear = n == 2;
            c.year = static_cast<int>(*v);
            break;
        }
        case 'M':
        case 'L':
            if (n <= 2) {
                auto v = digits(1, std::min(maxWidth, 2));
                if (!v) return std::nullopt;
                c.month = static_cast<int>(*v);
            } else {
                int found = 0;
                for (int m = 0; m < 12 && !found; ++m) {
                    // The full name is tried before the short one, so that "March" isn't consumed
                    // as "Mar" with "ch" left for the next token. With exactly three letters only
                    // the short form is taken.
                    std::string full = kMonths[m], shortName = full.substr(0, 3);
                    if (n != 3 && startsWithNoCase(text.substr(pos), full))
                        pos += full.size(), found = m + 1;
                    else if (startsWithNoCase(text.substr(pos), shortName))
                        pos += 3, found = m + 1;
                }
                if (!found) return std::nullopt;
                c.month = found;
            }
            break;
        // The weekday has to be a valid name but isn't stored, so it has no effect on the
        // resulting date.
        case 'E': {
            bool found = false;
            for (int w = 0; w < 7 && !found; ++w) {
                std::string full = kWeekdays[w], shortName = full.substr(0, 3);
                if (startsWithNoCase(text.substr(pos), full))
                    pos += full.size(), found = true;
                else if (startsWithNoCase(text.substr(pos), shortName))
                    pos += 3, found = true;
            }
            if (!found) return std::nullopt;
            break;
        }
        // Only remembered here, because the mark may come before the hour it applies to.
        case 'a':
            if (startsWithNoCase(text.substr(pos), "AM"))
                pm = 0;
            else if (startsWithNoCase(text.substr(pos), "PM"))
                pm = 1;
            else
                return std::nullopt;
            pos += 2;
            break;
        case 'd':
        case 'D':
        case 'h':
        case 'H':
        case 'K':
        case 'k':
        case 'm':
        case 's': {
            int width = t.letter == 'D' ? 3 : 2;
            // One digit is enough even for a two-letter field, so "7" matches "dd". Ranges are
            // checked after the loop, when the month and year are known.
            auto v = digits(1, std::min(maxWidth, width));
            if (!v) return std::nullopt;
            int x = static_cast<int>(*v);
            switch (t.letter) {
            case 'd':
                c.day = x;
                break;
            case 'D':
                dayOfYear = x;
                break;
            case 'h':
                hour12 = x;
                break;
            case 'K':
                hour12 = x;
                break;
            case 'H':
                c.hour = x;
                break;
            case 'k':
                // Hour 24 of this clock is midnight at the start of the same day, the reverse of
                // what stringFromDate writes.
                c.hour = x == 24 ? 0 : x;
                break;
            case 'm':
                c.minute = x;
                break;
            default:
                c.second = x;
                break;
            }
            break;
        }
        case 'S': {
            std::size_t start = pos;
            auto v = digits(1, adjacentNumber ? n : 9);
            if (!v) return std::nullopt;
            // Scaled by the digits actually read, not by the pattern's count: "5" is 0.5 and "005"
            // is 0.005.
            fraction = static_cast<double>(*v) / std::pow(10.0, static_cast<double>(pos - start));
            break;
        }
        case 'Z':
        case 'x':
        case 'X': {
            auto o = offset();
            if (!o) return std::nullopt;
            parsedOffset = *o;
            break;
        }
        case 'z': {
            std::size_t start = pos;
            // Offset forms go first, so "GMT+1" isn't cut down to the name "GMT".
            if (auto o = offset(); o && pos > start) {
                parsedOffset = *o;
                break;
            }
            // A failed attempt may have consumed part of the text, so the name is read from the
            // start again.
            pos = start;
            while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
                ++pos;
            std::string abbr(text.substr(start, pos - start));
            if (abbr.empty()) return std::nullopt;
            // The known abbreviations win; the formatter's own zone is the fallback for one that
            // isn't in that lookup.
            if (auto named = TimeZone::withAbbreviation(abbr))
                zone = *named;
            else if (abbr == m_zone.abbreviation(WallClock::now()))
                zone = m_zone;
            else
                return std::nullopt;
            break;
        }
        case 'V':
        case 'v': {
            std::size_t start = pos;
            // Takes the characters found in zone identifiers such as "America/New_York" or
            // "GMT+01:00", and stops at the first other one.
            while (pos < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '/' ||
                    text[pos] == '_' || text[pos] == '-' || text[pos] == '+' || text[pos] == ':'))
                ++pos;
            auto named = TimeZone::named(std::string(text.substr(start, pos - start)));
            if (!named) return std::nullopt;
            zone = *named;
            break;
        }
        default:
            // The letters e and c end up here too: they can be written but not parsed.
            return std::nullopt; // a letter we do not know
        }
    }
    // Text left over after the last token makes the parse fail, so a matching beginning isn't
    // enough.
    if (pos != text.size()) return std::nullopt;

    if (twoDigitYear && c.year) {
        // The century that puts the year within 80 years before and 20 after now.
        int nowYear = Calendar(TimeZone::utc()).component(CalendarUnit::Year, WallClock::now());
        // If the current year is 2025, the window opens at 1945 and the base is 1945 - 45 = 1900.
        // Then 45 gives 1945, while 44 gives 1944, which lies before the window and becomes 2044.
        int y = nowYear - 80 - ((nowYear - 80) % 100) + *c.year;
        if (y < nowYear - 80) y += 100;
        c.year = y;
    }
    if (hour12) {
        if (*hour12 > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12, 3
        // PM is 15. Without a mark the hour counts as morning. This replaces an hour read by H or
        // k.
        c.hour = (*hour12 % 12) + (pm.value_or(0) ? 12 : 0);
    } else if (pm && c.hour) {
        // A 24-hour field with a PM mark: 3 becomes 15, while 15 is left alone.
        if (*pm && *c.hour < 12) *c.hour += 12;
    }
    // Fields out of range make the text invalid rather than roll over.
    int year = c.year.value_or(1970);
    if (c.month && (*c.month < 1 || *c.month > 12)) return std::nullopt;
    // Needs the final year, so it comes after the century step. Day 0 of the following month is
    // the last day of this one, and December works through month 13 rolling over. Without a year
    // 1970 is used, so 29 February is then refused.
    if (c.day) {
        DateComponents probe;
        probe.year = year;
        probe.month = c.month.value_or(1) + 1;
        probe.day = 0; // the last day of the month
        int last = Calendar(TimeZone::utc())
                       .component(CalendarUnit::Day, Calendar(TimeZone::utc()).dateFromComponents(probe));
        if (*c.day < 1 || *c.day > last) return std::nullopt;
    }
    if (dayOfYear) {
        if (*dayOfYear < 1 || *dayOfYear > 366) return std::nullopt;
        // Written as a day of January and left to roll over: day 60 becomes 29 February in a leap
        // year and 1 March otherwise. A month or day in the text takes precedence.
        if (!c.month && !c.day) {
            c.month = 1;
            c.day = *dayOfYear;
        }
    }
    // Calendar would roll 25:00 into the next day, so such values are stopped here. A second of 60
    // is refused too.
    if ((c.hour && (*c.hour < 0 || *c.hour > 23)) || (c.minute && *c.minute > 59) ||
        (c.second && *c.second > 59))
        return std::nullopt;

    // A zone given by name wins over a numeric offset, and the formatter's own zone applies only
    // when the text has neither. The fields are then read as wall-clock time in that zone.
    TimeZone z = zone ? *zone : parsedOffset ? TimeZone::fixed(*parsedOffset) : m_zone;
    Date d = Calendar(z).dateFromComponents(c);
    // The fraction was kept out of the components, so it is added to the finished date as seconds.
    d.secondsSince1970 += fraction;
    return d;
}

} // namespace platform::foundation
