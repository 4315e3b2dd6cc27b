#pragma once
// Calendar dates in the proleptic Gregorian calendar and the day arithmetic under them.

#include <cstdint>
#include <optional>

namespace tavrik {

struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;    // 1 to the month's length

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// Division and remainder rounding toward negative infinity.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t floor_mod(std::int64_t a, std::int64_t b);

// Days since 1970-01-01; a day beyond the month's length runs on into the next month.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);
std::int64_t days_from_civil(const CivilDate& date);
CivilDate civil_from_days(std::int64_t days);

// Years whose every day fits the 32-bit day count that the date tools promise to handle.
bool is_representable_day(std::int64_t days);

bool is_leap_year(std::int64_t year);
unsigned days_in_month(std::int64_t year, unsigned month);
// 0 Sunday to 6 Saturday.
unsigned weekday_of(std::int64_t days);
// 0-based day of the year.
unsigned day_of_year(const CivilDate& date);

struct IsoWeek {
    std::int64_t year = 0;
    unsigned week = 1;  // 1 to 53
};
IsoWeek iso_week_of(const CivilDate& date);
// Monday of ISO week 1 of the week-based year.
std::int64_t iso_week_one_monday(std::int64_t iso_year);

// Moves by calendar months, ending on the month's last day when the day does not exist.
std::optional<CivilDate> add_months(const CivilDate& date, std::int64_t months);
std::optional<CivilDate> add_days(const CivilDate& date, std::int64_t days);

}  // namespace tavrik
