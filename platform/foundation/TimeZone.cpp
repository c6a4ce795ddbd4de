/*
 * Works out a zone's offset from UTC, abbreviation and daylight-saving state at an instant, from
 * compiled zoneinfo files, POSIX TZ strings or fixed offsets. Lookup by name tries the UTC
 * spellings, then numeric offsets, then the zoneinfo folder, whose parsed files are cached. Offset
 * queries end in Zone::typeAt, which searches the recorded transitions and leaves instants past
 * the last one to the yearly rule. One mutex guards the cache and the local-zone override, while
 * zones are shared as const once built.
 */
#include "platform/foundation/TimeZone.h"

#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {

// The offset is in seconds east of Greenwich, so local time is UTC plus offset.
struct LocalType {
    int offset = 0;
    bool isDst = false;
    std::string abbreviation;
};

// One rule date of a POSIX TZ string: Mm.w.d, Jn or n, plus the time of day it applies.
struct RuleDate {
    char kind = 'M'; // 'M', 'J' or 'D' (zero-based day of year)
    // Month, week and weekday serve kind M, with weekday 0 for Sunday; day serves J and D.
    int month = 0, week = 0, weekday = 0, day = 0;
    // Seconds after midnight, 02:00 unless the string says otherwise. A negative value or one past
    // 86400 moves the change to a neighbouring day.
    int time = 7200;
};

// The start and end dates count when hasDst is set; without it the standard type applies all year.
struct PosixRule {
    LocalType standard, daylight;
    bool hasDst = false;
    RuleDate start, end;
};

// Days from 1970-01-01 to a Gregorian date. Years run from March, so the leap day comes last, and
// are grouped in eras of 400 years, or 146097 days. For 1970-01-01 the shifted year is 1969, in
// era 4, at day 135080 of the era: 4 * 146097 + 135080 - 719468 = 0.
std::int64_t tzDaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes the day count above but keeps just the year.
std::int64_t yearOf(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    // Months count from March here, so mp 10 and 11 are January and February of the next calendar
    // year: day 0 gives y 1969 and mp 10, hence 1970.
    return y + (mp >= 10 ? 1 : 0);
}

bool isLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Seconds since 1970 (UTC wall) at which a rule date happens in year y, before the offset.
std::int64_t ruleLocalSeconds(const RuleDate& r, std::int64_t y) {
    std::int64_t day;
    if (r.kind == 'J') {
        int n = r.day; // 1..365, February 29 never counted
        day = tzDaysFromCivil(y, 1, 1) + n - 1;
        // Day 60 is March 1 in J counting, so in a leap year it and the later days move one on,
        // past February 29.
        if (isLeap(y) && n >= 60) ++day;
    } else if (r.kind == 'D') {
        day = tzDaysFromCivil(y, 1, 1) + r.day;
    } else {
        std::int64_t first = tzDaysFromCivil(y, static_cast<unsigned>(r.month), 1);
        // The remainder can be as low as -6 before 1970; adding 11 makes it positive and, being 4
        // modulo 7, turns day 0 into Thursday.
        int firstWeekday = static_cast<int>(((first % 7) + 11) % 7); // 1970-01-01 was a Thursday (4)
        int delta = (r.weekday - firstWeekday + 7) % 7;
        // For M3.2.0 in 2024, March 1 is a Friday (5), so delta is 2 and the date is March 1 + 2 +
        // 7 = March 10.
        std::int64_t d = first + delta + 7 * (r.week - 1);
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int monthDays = kDays[r.month - 1] + (r.month == 2 && isLeap(y) ? 1 : 0);
        // For M10.5.0 in 2024, week 5 first lands on day 34 of October, past its 31 days, and one
        // step back gives October 27.
        while (d >= first + monthDays)
            d -= 7; // week 5 means the last one
        day = d;
    }
    return day * 86400 + r.time;
}

// A cursor over a POSIX TZ string: the methods read at i, move it past what they took and return
// false on a mismatch. A failure does not rewind i or the outputs, so the caller has to abandon
// the parse.
struct Parser {
    std::string_view s;
    std::size_t i = 0;
    bool name(std::string& out) {
        // The bracketed form admits digits and signs, as in <+03>-3, and drops the brackets; the
        // bare form needs at least three letters.
        if (i < s.size() && s[i] == '<') {
            auto close = s.find('>', i);
            if (close == std::string_view::npos) return false;
            out = std::string(s.substr(i + 1, close - i - 1));
            i = close + 1;
            return !out.empty();
        }
        std::size_t start = i;
        while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
            ++i;
        out = std::string(s.substr(start, i - start));
        return out.size() >= 3;
    }
    // Stops after four digits, so the value cannot overflow, even times 3600 in time(). A fifth
    // digit stays unread for the next step to meet.
    bool number(int& out) {
        std::size_t start = i;
        out = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 4)
            out = out * 10 + (s[i++] - '0');
        return i > start;
    }
    // [+-]hh[:mm[:ss]] as seconds.
    bool time(int& out) {
        int sign = 1;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
        int h = 0, m = 0, sec = 0;
        if (!number(h)) return false;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!number(m)) return false;
            if (i < s.size() && s[i] == ':') {
                ++i;
                if (!number(sec)) return false;
            }
        }
        // The sign covers the minutes and seconds too: -3:30 is -(3 * 3600 + 30 * 60) = -12600.
        out = sign * (h * 3600 + m * 60 + sec);
        return true;
    }
    bool ruleDate(RuleDate& r) {
        if (i < s.size() && s[i] == 'M') {
            ++i;
            r.kind = 'M';
            // The end of the text is tested before each s[i++], so a string that stops early fails
            // instead of being read past its end.
            if (!number(r.month) || i >= s.size() || s[i++] != '.' || !number(r.week) || i >= s.size() ||
                s[i++] != '.' || !number(r.weekday))
                return false;
            if (r.month < 1 || r.month > 12 || r.week < 1 || r.week > 5 || r.weekday > 6) return false;
        } else if (i < s.size() && s[i] == 'J') {
            ++i;
            r.kind = 'J';
            if (!number(r.day) || r.day < 1 || r.day > 365) return false;
        } else {
            // A bare number counts from 0 and includes February 29: 59 is that day in a leap year
            // and March 1 in others.
            r.kind = 'D';
            if (!number(r.day) || r.day > 365) return false;
        }
        r.time = 7200;
        if (i < s.size() && s[i] == '/') {
            ++i;
            if (!time(r.time)) return false;
        }
        return true;
    }
};

// EST5EDT,M3.2.0,M11.1.0 gives standard -18000 and daylight -14400, with both changes at 02:00
// local time. A malformed part or leftover text makes the whole string invalid.
std::optional<PosixRule> parsePosix(std::string_view text) {
    Parser p{text};
    PosixRule rule;
    int offset = 0;
    if (!p.name(rule.standard.abbreviation) || !p.time(offset)) return std::nullopt;
    rule.standard.offset = -offset; // POSIX counts west of Greenwich
    if (p.i == text.size()) return rule;
    if (!p.name(rule.daylight.abbreviation)) return std::nullopt;
    rule.hasDst = true;
    rule.daylight.isDst = true;
    // Daylight time is one hour ahead unless the string gives its own offset.
    rule.daylight.offset = rule.standard.offset + 3600;
    if (p.i < text.size() && text[p.i] != ',') {
        if (!p.time(offset)) return std::nullopt;
        rule.daylight.offset = -offset;
    }
    if (p.i < text.size() && text[p.i] == ',') {
        ++p.i;
        if (!p.ruleDate(rule.start) || p.i >= text.size() || text[p.i++] != ',' || !p.ruleDate(rule.end))
            return std::nullopt;
    } else {
        // US rules are the conventional default when none is given.
        rule.start = RuleDate{'M', 3, 2, 0, 0, 7200};
        rule.end = RuleDate{'M', 11, 1, 0, 0, 7200};
    }
    if (p.i != text.size()) return std::nullopt;
    return rule;
}

const LocalType& posixTypeAt(const PosixRule& r, std::int64_t t) {
    if (!r.hasDst) return r.standard;
    // The year is taken in standard local time, since near New Year the UTC year can differ from
    // the one the rule dates belong to.
    std::int64_t y = yearOf(static_cast<std::int64_t>(std::floor((t + r.standard.offset) / 86400.0)));
    // Start is given in standard time, end in daylight time.
    std::int64_t start = ruleLocalSeconds(r.start, y) - r.standard.offset;
    // For the US rule in 2024 with EST5EDT, the end is November 3 at 02:00 daylight time;
    // subtracting -14400 gives 06:00 UTC.
    std::int64_t end = ruleLocalSeconds(r.end, y) - r.daylight.offset;
    // When start falls later in the year than end, summer spans New Year, so daylight time is what
    // lies outside [end, start).
    bool dst = start < end ? (t >= start && t < end) : !(t >= end && t < start); // southern hemisphere
    return dst ? r.daylight : r.standard;
}

// Reads n bytes, most significant first, as TZif stores numbers; n must not exceed 8.
std::uint64_t be(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | p[k];
    return v;
}

} // namespace

// typeIndex runs parallel to transitions and points into types, which must keep at least one entry
// because typeAt falls back on types[0]. A fixed zone is that one entry, with no transitions and
// no rule.
struct TimeZone::Zone {
    std::string identifier;
    std::vector<std::int64_t> transitions;
    std::vector<std::uint8_t> typeIndex;
    std::vector<LocalType> types{LocalType{}};
    std::optional<PosixRule> rule;

    const LocalType& typeAt(double when) const {
        // Clamping keeps the cast within range, and floor puts fractions before 1970 in the
        // earlier second: -0.5 becomes -1.
        auto t = static_cast<std::int64_t>(std::floor(std::clamp(when, -1e15, 1e15)));
        if (transitions.empty() || t >= transitions.back()) {
            if (rule && (transitions.empty() || t >= transitions.back())) return posixTypeAt(*rule, t);
            if (transitions.empty()) return types[0];
            return types[typeIndex.back()];
        }
        // Finds the first change after t, so the entry before it is in force, even one at exactly
        // t. With changes at 100 and 200, t = 100 gives position 1 and so typeIndex[0].
        auto it = std::upper_bound(transitions.begin(), transitions.end(), t);
        if (it == transitions.begin()) {
            // Before the first recorded change no entry applies, so the first standard-time type
            // is used.
            for (const auto& type : types)
                if (!type.isDst) return type;
            return types[0];
        }
        return types[typeIndex[static_cast<std::size_t>(it - transitions.begin() - 1)]];
    }

    // Reads a TZif file (versions 1 to 4). False when malformed.
    bool load(const Data& d) {
        if (d.size() < 44 || std::string(d.begin(), d.begin() + 4) != "TZif") return false;
        char version = static_cast<char>(d[4]);
        std::size_t pos = 0;
        // Checks one header with its data at pos and moves pos past both. Files of version 2 and
        // later hold the data twice, with 4-byte and then 8-byte times; their first copy is
        // measured and skipped, while an older file's single copy is stored.
        auto block = [&](int timeSize) -> bool {
            if (d.size() < pos + 44) return false;
            const std::uint8_t* h = d.data() + pos + 20;
            std::uint64_t isut = be(h, 4), isstd = be(h + 4, 4), leap = be(h + 8, 4), timecnt = be(h + 12, 4),
                          typecnt = be(h + 16, 4), charcnt = be(h + 20, 4);
            // Transitions name their type in one byte, hence the limit of 256 types.
            if (typecnt == 0 || typecnt > 256 || timecnt > 100000 || charcnt > 100000 || leap > 100000)
                return false;
            // A 64-bit sum of 32-bit counts cannot wrap, and it is compared with the remaining
            // bytes before the arrays are read. Leap-second records and the two flag arrays are
            // counted just to be stepped over.
            std::uint64_t size =
                timecnt * timeSize + timecnt + typecnt * 6 + charcnt + leap * (timeSize + 4) + isstd + isut;
            pos += 44;
            if (d.size() - pos < size) return false;
            if (timeSize == 8 || version == 0 || version < '2') {
                transitions.clear();
                typeIndex.clear();
                types.clear();
                const std::uint8_t* p = d.data() + pos;
                for (std::uint64_t k = 0; k < timecnt; ++k) {
                    // A 4-byte time goes through int32 so that its sign survives widening:
                    // FFFFFFFF is -1, the second before 1970.
                    std::uint64_t raw = be(p + k * timeSize, timeSize);
                    transitions.push_back(timeSize == 8
                                              ? static_cast<std::int64_t>(raw)
                                              : static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)));
                }
                p += timecnt * timeSize;
                for (std::uint64_t k = 0; k < timecnt; ++k) {
                    if (p[k] >= typecnt) return false;
                    typeIndex.push_back(p[k]);
                }
                p += timecnt;
                const std::uint8_t* chars = p + typecnt * 6;
                for (std::uint64_t k = 0; k < typecnt; ++k) {
                    LocalType t;
                    t.offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(be(p + k * 6, 4)));
                    t.isDst = p[k * 6 + 4] != 0;
                    std::uint8_t ai = p[k * 6 + 5];
                    if (ai >= charcnt) return false;
                    const char* a = reinterpret_cast<const char*>(chars + ai);
                    // The length limit stops the read at the end of the abbreviation table when no
                    // zero byte comes first.
                    t.abbreviation = std::string(a, strnlen(a, charcnt - ai));
                    types.push_back(std::move(t));
                }
                // typeAt uses a binary search, which needs ascending times.
                if (!std::is_sorted(transitions.begin(), transitions.end())) return false;
            }
            pos += size;
            return true;
        };
        if (!block(4)) return false;
        if (version >= '2') {
            if (!block(8)) return false;
            // The footer: "\n<POSIX TZ string>\n".
            if (pos < d.size() && d[pos] == '\n') {
                auto end = std::find(d.begin() + static_cast<std::ptrdiff_t>(pos) + 1, d.end(), '\n');
                std::string footer(d.begin() + static_cast<std::ptrdiff_t>(pos) + 1, end);
                // A footer that does not parse leaves the rule empty, and the last transition's
                // type then holds for later times.
                if (!footer.empty()) rule = parsePosix(footer);
            }
        }
        return !types.empty();
    }
};

namespace {

// Without a name, one is built from the offset: 19800 becomes GMT+0530 and -12600 becomes
// GMT-0330.
std::shared_ptr<const TimeZone::Zone> makeFixed(int seconds, std::string identifier = {}) {
    auto z = std::make_shared<TimeZone::Zone>();
    if (identifier.empty()) {
        if (seconds == 0) {
            identifier = "GMT";
        } else {
            int a = std::abs(seconds);
            char buf[32];
            std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', a / 3600 % 100,
                          a / 60 % 60);
            identifier = buf;
        }
    }
    z->identifier = identifier;
    z->types[0].offset = seconds;
    // Offsets read as "GMT+5:30"; named fixed zones ("UTC") keep their name.
    if (identifier.rfind("GMT", 0) != 0) z->types[0].abbreviation = identifier;
    return z;
}

fs::path zoneinfoRoot() {
    const char* dir = std::getenv("TZDIR");
    return (dir && *dir) ? fs::path(dir) : fs::path("/usr/share/zoneinfo");
}

// The name is joined to the zoneinfo folder, where a leading slash would replace that folder and
// two dots could climb out of it.
bool safeName(const std::string& id) {
    if (id.empty() || id.size() > 255 || id[0] == '/' || id.find("..") != std::string::npos) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    return true;
}

std::shared_ptr<const TimeZone::Zone> loadFile(const fs::path& path, const std::string& identifier) {
    auto bytes = Sandbox::readFile(path);
    if (!bytes) return nullptr;
    auto z = std::make_shared<TimeZone::Zone>();
    if (!z->load(*bytes)) return nullptr;
    z->identifier = identifier;
    return z;
}

// "GMT+1", "GMT+01:00", "UTC-0530", "+02:00" as seconds.
std::optional<int> parseOffsetName(std::string id) {
    if (id.rfind("GMT", 0) == 0 || id.rfind("UTC", 0) == 0) id = id.substr(3);
    // A bare GMT or UTC means offset 0.
    if (id.empty()) return 0;
    if (id[0] != '+' && id[0] != '-') return std::nullopt;
    // Plus means east here, the opposite of a POSIX TZ string.
    int sign = id[0] == '-' ? -1 : 1;
    std::string digits;
    for (std::size_t k = 1; k < id.size(); ++k) {
        if (id[k] == ':') continue;
        if (!std::isdigit(static_cast<unsigned char>(id[k]))) return std::nullopt;
        digits += id[k];
    }
    int h = 0, m = 0;
    if (digits.size() == 1 || digits.size() == 2) {
        h = std::stoi(digits);
    } else if (digits.size() == 3 || digits.size() == 4) {
        // The last two digits are the minutes, so 0530 and 530 both give 5 hours and 30 minutes.
        h = std::stoi(digits.substr(0, digits.size() - 2));
        m = std::stoi(digits.substr(digits.size() - 2));
    } else {
        return std::nullopt;
    }
    if (h > 18 || m > 59) return std::nullopt;
    return sign * (h * 3600 + m * 60);
}

// Guards g_cache and g_localOverride. It is not recursive, so a caller of named() must not hold
// it.
std::mutex g_timeZoneMutex;
std::map<std::string, std::shared_ptr<const TimeZone::Zone>> g_cache;
std::optional<TimeZone> g_localOverride;

} // namespace

TimeZone TimeZone::utc() {
    static const TimeZone zone(makeFixed(0, "UTC"));
    return zone;
}

TimeZone TimeZone::fixed(int secondsFromGMT) {
    return TimeZone(makeFixed(secondsFromGMT));
}

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    if (identifier == "UTC" || identifier == "Etc/UTC" || identifier == "Z") return utc();
    if (auto offset = parseOffsetName(identifier)) return fixed(*offset);
    if (!safeName(identifier)) return std::nullopt;
    // Held across the file read too, so threads asking for the same name do not load it side by
    // side. A failed load is not cached and is tried again on the next call.
    std::lock_guard lock(g_timeZoneMutex);
    auto it = g_cache.find(identifier);
    if (it != g_cache.end()) return TimeZone(it->second);
    auto zone = loadFile(zoneinfoRoot() / identifier, identifier);
    if (!zone) return std::nullopt;
    g_cache[identifier] = zone;
    return TimeZone(zone);
}

// Summer and winter abbreviations lead to the same place, so the result follows that place's
// clock: EST still gives daylight time for a date in July.
std::optional<TimeZone> TimeZone::withAbbreviation(const std::string& abbreviation) {
    static const std::map<std::string, std::string> kNames = {
        {"UTC", "UTC"},
        {"GMT", "GMT"},
        {"EST", "America/New_York"},
        {"EDT", "America/New_York"},
        {"CST", "America/Chicago"},
        {"CDT", "America/Chicago"},
        {"MST", "America/Denver"},
        {"MDT", "America/Denver"},
        {"PST", "America/Los_Angeles"},
        {"PDT", "America/Los_Angeles"},
        {"BST", "Europe/London"},
        {"CET", "Europe/Paris"},
        {"CEST", "Europe/Paris"},
        {"EET", "Europe/Athens"},
        {"EEST", "Europe/Athens"},
        {"IST", "Asia/Kolkata"},
        {"JST", "Asia/Tokyo"},
    };
    auto it = kNames.find(abbreviation);
    if (it == kNames.end()) return std::nullopt;
    if (it->second == "GMT") return fixed(0);
    return named(it->second);
}

TimeZone TimeZone::local() {
    {
        // Released before the machine's zone is worked out, because named() takes the same mutex.
        std::lock_guard lock(g_timeZoneMutex);
        if (g_localOverride) return *g_localOverride;
    }
    // Worked out once, on first use, so a later change to TZ or /etc/localtime has no effect in
    // this process. TZ comes first, then the name in the link, then the file's contents, then UTC.
    static const TimeZone machine = [] {
        const char* tz = std::getenv("TZ");
        if (tz && *tz) {
            std::string id = tz[0] == ':' ? tz + 1 : tz;
            if (auto zone = named(id)) return *zone;
            // A full rule string has commas, which safeName refuses, so it gets here. The zone has
            // no transitions, and typeAt goes straight to the rule.
            if (auto rule = parsePosix(id)) {
                auto z = std::make_shared<Zone>();
                z->identifier = id;
                z->types[0] = rule->standard;
                z->rule = rule;
                return TimeZone(z);
            }
        }
        std::error_code ec;
        auto target = fs::read_symlink("/etc/localtime", ec);
        std::string id;
        if (!ec) {
            auto s = target.string();
            // The name follows this 9-character marker: /usr/share/zoneinfo/Europe/Paris gives
            // Europe/Paris.
            auto at = s.find("zoneinfo/");
            if (at != std::string::npos) id = s.substr(at + 9);
        }
        if (!id.empty())
            if (auto zone = named(id)) return *zone;
        if (auto zone = loadFile("/etc/localtime", id.empty() ? "Local" : id)) return TimeZone(zone);
        return utc();
    }();
    return machine;
}

// Passing nullopt brings back the machine's own zone.
void TimeZone::setLocal(std::optional<TimeZone> zone) {
    std::lock_guard lock(g_timeZoneMutex);
    g_localOverride = std::move(zone);
}

const std::string& TimeZone::identifier() const {
    return m_zone->identifier;
}

int TimeZone::secondsFromGMT(Date date) const {
    return m_zone->typeAt(date.secondsSince1970).offset;
}

std::string TimeZone::abbreviation(Date date) const {
    const auto& type = m_zone->typeAt(date.secondsSince1970);
    // Numeric abbreviations ("+03") read better in the GMT form.
    if (type.abbreviation.empty() || type.abbreviation[0] == '+' || type.abbreviation[0] == '-') {
        if (type.offset == 0) return "GMT";
        // An offset of 10800 reads GMT+3 and one of -12600 reads GMT-3:30.
        int a = std::abs(type.offset);
        char buf[32];
        if (a % 3600)
            std::snprintf(buf, sizeof buf, "GMT%c%d:%02d", type.offset < 0 ? '-' : '+', a / 3600,
                          a / 60 % 60);
        else
            std::snprintf(buf, sizeof buf, "GMT%c%d", type.offset < 0 ? '-' : '+', a / 3600);
        return buf;
    }
    return type.abbreviation;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    return m_zone->typeAt(date.secondsSince1970).isDst;
}

int TimeZone::secondsFromGMTForLocalTime(double local) const {
    // Try the offsets in force a day either side: the earliest instant whose local time
    // matches wins; in a gap, the offset from before the change is used.
    int before = m_zone->typeAt(local - 86400).offset;
    // The local time is read as if it were UTC; the day's margin exceeds real zone offsets, so the
    // probes fall on either side of it.
    int after = m_zone->typeAt(local + 86400).offset;
    // The larger offset gives the earlier instant, so it goes first. In New York on November 3,
    // 2024, 01:30 happens twice; -14400 gives 05:30 UTC, before the change at 06:00, and is
    // returned.
    for (int offset : {std::max(before, after), std::min(before, after)}) {
        if (m_zone->typeAt(local - offset).offset == offset) return offset;
    }
    // In the gap on March 10, 2024, 02:30 matches neither offset; -18000 gives 07:30 UTC, which
    // New York clocks show as 03:30.
    return before;
}

} // namespace platform::foundation
