#include "core/dates/dates.h"

#include <chrono>
#include <cstdio>

#include "core/dates/civil_date.h"
#include "core/dates/time_pattern.h"

namespace tavrik {

namespace {

std::string two(std::int64_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
    return buf;
}

std::string year_text(std::int64_t year) {
    char buf[32];
    if (year < 0) {
        std::snprintf(buf, sizeof buf, "-%04lld", static_cast<long long>(-year));
    } else {
        std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(year));
    }
    return buf;
}

std::string utc_date_text(std::int64_t days) {
    const CivilDate d = civil_from_days(days);
    return year_text(d.year) + "-" + two(d.month) + "-" + two(d.day);
}

std::string iso_utc(std::int64_t seconds) {
    const std::int64_t days = floor_div(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    return utc_date_text(days) + "T" + two(rest / 3600) + ":" + two(rest / 60 % 60) + ":" +
           two(rest % 60) + "Z";
}

bool is_blank(std::string_view s) {
    return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::int64_t> decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::uint64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

std::string format_unix_time(std::int64_t seconds, std::string_view pattern) {
    const std::int64_t day = floor_div(seconds, 86400);
    if (!is_representable_day(day) || is_blank(pattern) || !is_usable_time_pattern(pattern)) {
        return iso_utc(seconds);
    }
    auto fields = local_fields(seconds);
    if (!fields) return iso_utc(seconds);
    auto text = format_time_pattern(*fields, pattern);
    return text ? std::move(*text) : iso_utc(seconds);
}

std::string format_now(std::string_view pattern) {
    return format_unix_time(static_cast<std::int64_t>(unix_now()), pattern);
}

std::string relative_time_text(std::uint64_t then, std::uint64_t now) {
    const std::uint64_t d = then > now ? 0 : now - then;
    if (d < 60) return "just now";
    if (d < 3600) return std::to_string(d / 60) + (d < 120 ? " minute ago" : " minutes ago");
    if (d < 86400) return std::to_string(d / 3600) + (d < 7200 ? " hour ago" : " hours ago");
    if (d < 172800) return "yesterday";
    if (d < 604800) return std::to_string(d / 86400) + " days ago";
    return utc_date_text(static_cast<std::int64_t>(then / 86400));
}

std::optional<std::int64_t> parse_two_digits(std::string_view s) {
    if (s.size() != 2) return std::nullopt;
    if (is_digit(s[0]) && is_digit(s[1])) return (s[0] - '0') * 10 + (s[1] - '0');
    if (s[0] == '+' && is_digit(s[1])) return s[1] - '0';
    if (s[0] == '-' && is_digit(s[1])) return -(s[1] - '0');
    return std::nullopt;
}

std::optional<std::uint64_t> parse_date(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
    while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = decimal(text.substr(0, 4));
    const auto month = decimal(text.substr(5, 2));
    const auto day = decimal(text.substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    std::int64_t seconds =
        days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400;

    std::string_view rest = text.substr(10);
    while (!rest.empty() && (rest.front() == 'T' || rest.front() == 't' || rest.front() == ' '))
        rest.remove_prefix(1);
    if (!rest.empty()) {
        if (rest.size() < 5 || rest[2] != ':') return std::nullopt;
        const auto hour = parse_two_digits(rest.substr(0, 2));
        const auto minute = parse_two_digits(rest.substr(3, 2));
        if (!hour || !minute) return std::nullopt;
        seconds += *hour * 3600 + *minute * 60;
        rest.remove_prefix(5);
        if (!rest.empty() && rest.front() == ':') {
            if (rest.size() < 3) return std::nullopt;
            const auto second = parse_two_digits(rest.substr(1, 2));
            if (!second) return std::nullopt;
            seconds += *second;
            rest.remove_prefix(3);
        }
        while (!rest.empty() && (is_digit(rest.front()) || rest.front() == '.'))
            rest.remove_prefix(1);
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            const bool east = rest.front() == '+';
            std::string digits;
            for (char c : rest.substr(1)) {
                if (is_digit(c)) digits += c;
            }
            if (digits.size() < 2) return std::nullopt;
            std::int64_t offset = ((digits[0] - '0') * 10 + (digits[1] - '0')) * 3600;
            if (digits.size() >= 4) offset += ((digits[2] - '0') * 10 + (digits[3] - '0')) * 60;
            seconds += east ? -offset : offset;
        }
    }
    if (seconds < 0) return std::nullopt;
    return static_cast<std::uint64_t>(seconds);
}

}  // namespace tavrik
