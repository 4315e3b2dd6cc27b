#include "core/dates/civil_date.h"

#include <limits>

namespace tavrik {

namespace {

// Keeps every intermediate of the day arithmetic far from overflow.
constexpr std::int64_t YEAR_LIMIT = std::int64_t{1} << 40;

}  // namespace

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    return a - floor_div(a, b) * b;
}

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = month <= 2 ? month + 9 : month - 3;
    const std::int64_t doy = (153 * mp + 2) / 5 + static_cast<std::int64_t>(day) - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t days_from_civil(const CivilDate& date) {
    return days_from_civil(date.year, date.month, date.day);
}

CivilDate civil_from_days(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

bool is_representable_day(std::int64_t days) {
    // The common-era day number must fit a signed 32-bit count.
    const std::int64_t ce_day = days + 719163;
    return ce_day >= std::numeric_limits<std::int32_t>::min() &&
           ce_day <= std::numeric_limits<std::int32_t>::max();
}

bool is_leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return lengths[month - 1];
}

unsigned weekday_of(std::int64_t days) {
    // 1970-01-01 was a Thursday.
    return static_cast<unsigned>(((days % 7) + 11) % 7);
}

unsigned day_of_year(const CivilDate& date) {
    return static_cast<unsigned>(days_from_civil(date) - days_from_civil(date.year, 1, 1));
}

std::int64_t iso_week_one_monday(std::int64_t iso_year) {
    const std::int64_t jan4 = days_from_civil(iso_year, 1, 4);
    const unsigned monday_based = (weekday_of(jan4) + 6) % 7;
    return jan4 - monday_based;
}

IsoWeek iso_week_of(const CivilDate& date) {
    const std::int64_t days = days_from_civil(date);
    std::int64_t year = date.year;
    if (days >= iso_week_one_monday(year + 1)) {
        ++year;
    } else if (days < iso_week_one_monday(year)) {
        --year;
    }
    return {year, static_cast<unsigned>((days - iso_week_one_monday(year)) / 7 + 1)};
}

std::optional<CivilDate> add_months(const CivilDate& date, std::int64_t months) {
    if (months > YEAR_LIMIT || months < -YEAR_LIMIT) return std::nullopt;
    const std::int64_t index = date.year * 12 + (date.month - 1) + months;
    const std::int64_t year = floor_div(index, 12);
    if (year > YEAR_LIMIT || year < -YEAR_LIMIT) return std::nullopt;
    const auto month = static_cast<unsigned>(index - year * 12 + 1);
    const unsigned last = days_in_month(year, month);
    CivilDate out{year, month, date.day > last ? last : date.day};
    if (!is_representable_day(days_from_civil(out))) return std::nullopt;
    return out;
}

std::optional<CivilDate> add_days(const CivilDate& date, std::int64_t days) {
    if (days > YEAR_LIMIT || days < -YEAR_LIMIT) return std::nullopt;
    const std::int64_t moved = days_from_civil(date) + days;
    if (!is_representable_day(moved)) return std::nullopt;
    return civil_from_days(moved);
}

}  // namespace tavrik
