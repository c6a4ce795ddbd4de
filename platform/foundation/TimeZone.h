#pragma once
// Time zones: UTC, fixed offsets, and named zones from the system's time-zone database
// (/usr/share/zoneinfo, read directly so that no process-wide TZ setting is touched;
// dates past the file's last transition follow its POSIX rule). Values are cheap to copy.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::foundation {

class TimeZone {
public:
    static TimeZone utc();
    // The machine's zone ($TZ, else /etc/localtime), or one set by setLocal; UTC when
    // neither can be read.
    static TimeZone local();
    // Tests and hosts fix the local zone; nullopt returns to the machine's.
    static void setLocal(std::optional<TimeZone> zone);
    // `seconds` east of Greenwich; identifier "GMT+0100" style ("GMT" for 0).
    static TimeZone fixed(int secondsFromGMT);
    // An IANA name ("Europe/Berlin"), "UTC"/"GMT", or a "GMT+hh[:mm]" form. nullopt when unknown.
    static std::optional<TimeZone> named(const std::string& identifier);
    // A few unambiguous abbreviations ("UTC", "GMT", "EST", "PDT", "CET", ...).
    static std::optional<TimeZone> withAbbreviation(const std::string& abbreviation);

    const std::string& identifier() const;
    int secondsFromGMT(Date date) const;
    std::string abbreviation(Date date) const;
    bool isDaylightSavingTime(Date date) const;
    // The offset that applies to a wall-clock time in this zone (seconds since 1970 as if
    // the wall clock were UTC). In a gap the offset before the change is used, so the
    // time moves forward; in an overlap the earlier instant wins.
    int secondsFromGMTForLocalTime(double localSeconds) const;

    bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

    struct Zone;

private:
    explicit TimeZone(std::shared_ptr<const Zone> zone) : m_zone(std::move(zone)) {}
    std::shared_ptr<const Zone> m_zone;
};

} // namespace platform::foundation
