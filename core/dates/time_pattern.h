#pragma once
// Our strftime-style formatter and strict parser. The C library's strftime differs between
// platforms ("%-d", "%P", "%:z" are not everywhere), so every date the program shows goes
// through this one. Names are English.
//
// Items: %a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %k %l %m %M %n %p %P %r %R %s %S %t
// %T %u %U %V %w %W %x %X %y %Y %z %:z %Z %%; "%-" before a numeric item drops its padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates/civil_date.h"

namespace tavrik {

struct ClockTime {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    std::int64_t utc_offset = 0;  // seconds east of UTC
    std::string zone;             // abbreviation, e.g. "CET"
    std::int64_t unix_seconds = 0;
};

struct DateTimeFields {
    CivilDate date;
    // Absent for a date alone: items that need a time of day cannot be formatted then.
    std::optional<ClockTime> time;
};

// None when the pattern holds an undefined item, or asks for a time that the fields lack.
std::optional<std::string> format_time_pattern(const DateTimeFields& fields,
                                               std::string_view pattern);

// Every item is literal text or a defined "%" item, and the pattern is not blank.
bool is_usable_time_pattern(std::string_view pattern);

// Reads the whole text as a date written with the pattern: every character consumed, the
// fields naming exactly one day (year with month and day, year with day of year, or ISO
// week-based year with week and weekday). Time-of-day items are not accepted.
std::optional<CivilDate> parse_time_pattern(std::string_view text, std::string_view pattern);

// The moment in the local time zone (the system's current rules, read at each call).
std::optional<DateTimeFields> local_fields(std::int64_t unix_seconds);

}  // namespace tavrik
