#include "core/dates/time_pattern.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

namespace tavrik {

namespace {

constexpr const char* WEEKDAYS[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// Which item a conversion character is, and whether it needs a time of day.
enum class Need { None, Time, Undefined };

Need item_need(char c) {
    switch (c) {
        case 'a':
        case 'A':
        case 'b':
        case 'B':
        case 'C':
        case 'd':
        case 'D':
        case 'e':
        case 'F':
        case 'g':
        case 'G':
        case 'h':
        case 'j':
        case 'm':
        case 'n':
        case 't':
        case 'u':
        case 'U':
        case 'V':
        case 'w':
        case 'W':
        case 'x':
        case 'y':
        case 'Y':
        case '%':
            return Need::None;
        case 'c':
        case 'H':
        case 'I':
        case 'k':
        case 'l':
        case 'M':
        case 'p':
        case 'P':
        case 'r':
        case 'R':
        case 's':
        case 'S':
        case 'T':
        case 'X':
        case 'z':
        case 'Z':
            return Need::Time;
        default:
            return Need::Undefined;
    }
}

void append_number(std::string& out, std::int64_t value, int width, char pad, bool no_pad) {
    std::string digits = std::to_string(value < 0 ? -static_cast<std::uint64_t>(value) : value);
    if (value < 0) out += '-';
    if (!no_pad) {
        for (int i = static_cast<int>(digits.size()); i < width; ++i) out += pad;
    }
    out += digits;
}

struct Formatter {
    const DateTimeFields& f;
    std::string out;

    bool item(char c, bool no_pad, bool colon) {
        const CivilDate& d = f.date;
        const std::int64_t days = days_from_civil(d);
        const unsigned wday = weekday_of(days);
        const unsigned yday = day_of_year(d);
        const ClockTime* t = f.time ? &*f.time : nullptr;
        if (colon) {
            if (c != 'z' || !t) return false;
            offset(*t, true);
            return true;
        }
        const Need need = item_need(c);
        if (need == Need::Undefined || (need == Need::Time && !t)) return false;
        auto num = [&](std::int64_t v, int width, char pad = '0') {
            append_number(out, v, width, pad, no_pad);
        };
        const unsigned hour12 = t ? (t->hour % 12 == 0 ? 12 : t->hour % 12) : 0;
        switch (c) {
            case 'a':
                out.append(WEEKDAYS[wday], 3);
                break;
            case 'A':
                out += WEEKDAYS[wday];
                break;
            case 'b':
            case 'h':
                out.append(MONTHS[d.month - 1], 3);
                break;
            case 'B':
                out += MONTHS[d.month - 1];
                break;
            case 'C':
                num(floor_div(d.year, 100), 2);
                break;
            case 'd':
                num(d.day, 2);
                break;
            case 'e':
                num(d.day, 2, ' ');
                break;
            case 'D':
                sequence("%m/%d/%y");
                break;
            case 'x':
                sequence("%m/%d/%y");
                break;
            case 'F':
                sequence("%Y-%m-%d");
                break;
            case 'g':
                num(floor_mod(iso_week_of(d).year, 100), 2);
                break;
            case 'G':
                num(iso_week_of(d).year, 1);
                break;
            case 'j':
                num(yday + 1, 3);
                break;
            case 'm':
                num(d.month, 2);
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                num(wday == 0 ? 7 : wday, 1);
                break;
            case 'w':
                num(wday, 1);
                break;
            case 'U':
                num((yday + 7 - wday) / 7, 2);
                break;
            case 'W':
                num((yday + 7 - (wday + 6) % 7) / 7, 2);
                break;
            case 'V':
                num(iso_week_of(d).week, 2);
                break;
            case 'y':
                num(floor_mod(d.year, 100), 2);
                break;
            case 'Y':
                num(d.year, 1);
                break;
            case '%':
                out += '%';
                break;
            case 'c':
                sequence("%a %b %e %H:%M:%S %Y");
                break;
            case 'H':
                num(t->hour, 2);
                break;
            case 'k':
                num(t->hour, 2, ' ');
                break;
            case 'I':
                num(hour12, 2);
                break;
            case 'l':
                num(hour12, 2, ' ');
                break;
            case 'M':
                num(t->minute, 2);
                break;
            case 'S':
                num(t->second, 2);
                break;
            case 'p':
                out += t->hour < 12 ? "AM" : "PM";
                break;
            case 'P':
                out += t->hour < 12 ? "am" : "pm";
                break;
            case 'r':
                sequence("%I:%M:%S %p");
                break;
            case 'R':
                sequence("%H:%M");
                break;
            case 'T':
            case 'X':
                sequence("%H:%M:%S");
                break;
            case 's':
                out += std::to_string(t->unix_seconds);
                break;
            case 'z':
                offset(*t, false);
                break;
            case 'Z':
                out += t->zone;
                break;
            default:
                return false;
        }
        return true;
    }

    void offset(const ClockTime& t, bool colon) {
        const std::int64_t magnitude = t.utc_offset < 0 ? -t.utc_offset : t.utc_offset;
        out += t.utc_offset < 0 ? '-' : '+';
        append_number(out, magnitude / 3600, 2, '0', false);
        if (colon) out += ':';
        append_number(out, magnitude / 60 % 60, 2, '0', false);
    }

    void sequence(std::string_view pattern) { run(pattern); }

    bool run(std::string_view pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '%') {
                out += pattern[i];
                continue;
            }
            bool no_pad = false;
            bool colon = false;
            std::size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '-') {
                no_pad = true;
                ++j;
            } else if (j < pattern.size() && pattern[j] == ':') {
                colon = true;
                ++j;
            }
            if (j >= pattern.size() || !item(pattern[j], no_pad, colon)) return false;
            i = j;
        }
        return true;
    }
};

bool is_all_space(std::string_view s) {
    for (char c : s) {
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Strict reading of one pattern; the fields collected are resolved into one date at the end.
struct Reader {
    std::string_view text;
    std::size_t pos = 0;
    std::optional<std::int64_t> year, month, day, yday, iso_year, iso_week, wday;

    std::optional<std::int64_t> digits(std::size_t max_width) {
        std::size_t n = 0;
        std::int64_t v = 0;
        while (n < max_width && pos + n < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[pos + n]))) {
            v = v * 10 + (text[pos + n] - '0');
            ++n;
        }
        if (n == 0) return std::nullopt;
        pos += n;
        return v;
    }

    // Full names before abbreviations, compared without regard to ASCII case.
    std::optional<std::int64_t> name(const char* const* names, std::size_t count) {
        for (std::size_t abbreviated = 0; abbreviated < 2; ++abbreviated) {
            for (std::size_t i = 0; i < count; ++i) {
                std::string_view n = names[i];
                if (abbreviated) n = n.substr(0, 3);
                if (text.size() - pos < n.size()) continue;
                bool same = true;
                for (std::size_t k = 0; k < n.size(); ++k) {
                    if (std::tolower(static_cast<unsigned char>(text[pos + k])) !=
                        std::tolower(static_cast<unsigned char>(n[k]))) {
                        same = false;
                        break;
                    }
                }
                if (same) {
                    pos += n.size();
                    return static_cast<std::int64_t>(i);
                }
            }
        }
        return std::nullopt;
    }

    static bool set(std::optional<std::int64_t>& field, std::optional<std::int64_t> v) {
        if (!v) return false;
        if (field && *field != *v) return false;
        field = v;
        return true;
    }

    bool item(char c) {
        switch (c) {
            case 'Y':
                return set(year, digits(4));
            case 'y': {
                auto v = digits(2);
                if (!v) return false;
                return set(year, *v < 69 ? 2000 + *v : 1900 + *v);
            }
            case 'm':
                return set(month, digits(2));
            case 'd':
                return set(day, digits(2));
            case 'e':
                if (pos < text.size() && text[pos] == ' ') ++pos;
                return set(day, digits(2));
            case 'j': {
                auto v = digits(3);
                if (!v || *v < 1) return false;
                return set(yday, *v - 1);
            }
            case 'b':
            case 'B':
            case 'h': {
                auto v = name(MONTHS, 12);
                return v && set(month, *v + 1);
            }
            case 'a':
            case 'A':
                return set(wday, name(WEEKDAYS, 7));
            case 'G':
                return set(iso_year, digits(4));
            case 'V':
                return set(iso_week, digits(2));
            case 'u': {
                auto v = digits(1);
                if (!v || *v < 1 || *v > 7) return false;
                return set(wday, *v % 7);
            }
            case 'w': {
                auto v = digits(1);
                if (!v || *v > 6) return false;
                return set(wday, v);
            }
            case 'F':
                return run("%Y-%m-%d");
            case 'D':
            case 'x':
                return run("%m/%d/%y");
            case 'n':
            case 't':
                while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
                    ++pos;
                return true;
            case '%':
                return literal('%');
            default:
                return false;
        }
    }

    bool literal(char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    }

    bool run(std::string_view pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '%') {
                if (!literal(pattern[i])) return false;
                continue;
            }
            std::size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '-') ++j;
            if (j >= pattern.size() || !item(pattern[j])) return false;
            i = j;
        }
        return true;
    }

    std::optional<CivilDate> resolve() const {
        std::optional<std::int64_t> days;
        if (year && month && day) {
            if (*month < 1 || *month > 12 || *day < 1 ||
                *day > days_in_month(*year, static_cast<unsigned>(*month))) {
                return std::nullopt;
            }
            days =
                days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
        } else if (year && yday && !month && !day) {
            if (*yday >= (is_leap_year(*year) ? 366 : 365)) return std::nullopt;
            days = days_from_civil(*year, 1, 1) + *yday;
        } else if (iso_year && iso_week && wday && !year) {
            if (*iso_week < 1 || *iso_week > 53) return std::nullopt;
            days = iso_week_one_monday(*iso_year) + (*iso_week - 1) * 7 + (*wday + 6) % 7;
            if (iso_week_of(civil_from_days(*days)).year != *iso_year) return std::nullopt;
        }
        if (!days) return std::nullopt;
        if (wday && static_cast<std::int64_t>(weekday_of(*days)) != *wday) return std::nullopt;
        if (iso_week && iso_week_of(civil_from_days(*days)).week != *iso_week) return std::nullopt;
        if (iso_year && iso_week_of(civil_from_days(*days)).year != *iso_year) return std::nullopt;
        if (yday && static_cast<std::int64_t>(day_of_year(civil_from_days(*days))) != *yday)
            return std::nullopt;
        return civil_from_days(*days);
    }
};

}  // namespace

std::optional<std::string> format_time_pattern(const DateTimeFields& fields,
                                               std::string_view pattern) {
    if (fields.date.month < 1 || fields.date.month > 12) return std::nullopt;
    Formatter f{fields, {}};
    if (!f.run(pattern)) return std::nullopt;
    return std::move(f.out);
}

bool is_usable_time_pattern(std::string_view pattern) {
    if (is_all_space(pattern)) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == ':') {
            if (j + 1 >= pattern.size() || pattern[j + 1] != 'z') return false;
            i = j + 1;
            continue;
        }
        if (j < pattern.size() && pattern[j] == '-') ++j;
        if (j >= pattern.size() || item_need(pattern[j]) == Need::Undefined) return false;
        i = j;
    }
    return true;
}

std::optional<CivilDate> parse_time_pattern(std::string_view text, std::string_view pattern) {
    Reader r;
    r.text = text;
    if (!r.run(pattern) || r.pos != text.size()) return std::nullopt;
    return r.resolve();
}

std::optional<DateTimeFields> local_fields(std::int64_t unix_seconds) {
    const auto when = static_cast<std::time_t>(unix_seconds);
    if (static_cast<std::int64_t>(when) != unix_seconds) return std::nullopt;
    tzset();
    std::tm local{};
    if (!localtime_r(&when, &local)) return std::nullopt;
    DateTimeFields f;
    f.date = {static_cast<std::int64_t>(local.tm_year) + 1900,
              static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};
    ClockTime t;
    t.hour = static_cast<unsigned>(local.tm_hour);
    t.minute = static_cast<unsigned>(local.tm_min);
    // A leap second reads as the 59th.
    t.second = static_cast<unsigned>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.utc_offset = local.tm_gmtoff;
    t.zone = local.tm_zone ? local.tm_zone : "";
    t.unix_seconds = unix_seconds;
    f.time = std::move(t);
    return f;
}

}  // namespace tavrik
