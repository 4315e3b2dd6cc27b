#pragma once
// Times as Unix seconds: the clock, formatting in the local zone, short relative phrases, and
// dates read back from text. Pure functions, apart from the clock and the local zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Whole seconds since 1970 from the system clock; 0 for a clock before 1970.
std::uint64_t unix_now();

// The moment in the local zone through the pattern; the ISO UTC form
// (2024-03-05T14:30:00Z) when the pattern is blank or unusable or the day out of range.
std::string format_unix_time(std::int64_t seconds, std::string_view pattern);
std::string format_now(std::string_view pattern);

// "just now", "5 minutes ago", "yesterday", "3 days ago", else the UTC date of `then`.
std::string relative_time_text(std::uint64_t then, std::uint64_t now);

// YYYY-MM-DD with an optional time ("T" or blanks, HH:MM[:SS][.fraction][+-HH[:]MM]) as UTC
// seconds; none for malformed text and for moments before 1970.
std::optional<std::uint64_t> parse_date(std::string_view text);

// "dd", "+d" or "-d".
std::optional<std::int64_t> parse_two_digits(std::string_view two);

}  // namespace tavrik
