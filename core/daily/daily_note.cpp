#include "core/daily/daily_note.h"

#include <array>
#include <vector>

#include "core/dates/dates.h"
#include "core/dates/time_pattern.h"

namespace tavrik {

namespace {

struct Token {
    std::string_view token;
    std::string_view item;
};

// Longer tokens first wherever one is a prefix of another.
constexpr std::array<Token, 22> TOKENS{{
    {"GGGG", "%G"}, {"YYYY", "%Y"}, {"YY", "%y"}, {"MMMM", "%B"}, {"MMM", "%b"},  {"MM", "%m"},
    {"M", "%-m"},   {"DDDD", "%j"}, {"DD", "%d"}, {"D", "%-d"},   {"dddd", "%A"}, {"ddd", "%a"},
    {"WW", "%V"},   {"W", "%-V"},   {"HH", "%H"}, {"H", "%-H"},   {"hh", "%I"},   {"h", "%-I"},
    {"mm", "%M"},   {"ss", "%S"},   {"A", "%p"},  {"a", "%P"},
}};

constexpr std::string_view SPACE = " \t\n\r\f\v";

std::string_view trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(SPACE) - first + 1);
}

std::string_view trim_char(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

std::string_view prepare_pattern(std::string_view pattern) {
    pattern = trim_char(trim(pattern), '/');
    if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == ".md")
        pattern.remove_suffix(3);
    return pattern;
}

std::string_view prepare_folder(std::string_view folder) {
    return trim_char(trim(folder), '/');
}

}  // namespace

std::string daily_pattern_to_strftime(std::string_view pattern) {
    if (pattern.find('%') != std::string_view::npos) return std::string(pattern);
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos) {
                out += pattern.substr(i + 1);
                break;
            }
            out += pattern.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        const std::string_view rest = pattern.substr(i);
        bool matched = false;
        for (const Token& t : TOKENS) {
            if (rest.starts_with(t.token)) {
                out += t.item;
                i += t.token.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += pattern[i++];
    }
    return out;
}

std::optional<std::string> format_daily_date(const CivilDate& date, std::string_view pattern) {
    const std::string items = daily_pattern_to_strftime(pattern);
    if (!is_usable_time_pattern(items)) return std::nullopt;
    return format_time_pattern(DateTimeFields{date, std::nullopt}, items);
}

std::optional<std::string> daily_note_name(std::string_view folder, std::string_view pattern,
                                           const CivilDate& date) {
    const auto name = format_daily_date(date, prepare_pattern(pattern));
    if (!name) return std::nullopt;
    const std::string_view dir = prepare_folder(folder);
    std::string path = dir.empty() ? *name : std::string(dir) + "/" + *name;

    std::string_view whole = trim(path);
    while (!whole.empty() && (whole.front() == '/' || whole.front() == '\\'))
        whole.remove_prefix(1);
    while (!whole.empty() && (whole.back() == '/' || whole.back() == '\\')) whole.remove_suffix(1);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = whole.find_first_of("/\\", start);
        const std::string_view piece =
            whole.substr(start, cut == std::string_view::npos ? cut : cut - start);
        const std::string_view trimmed = trim(piece);
        if (trimmed.empty() || trimmed == "." || trimmed == ".." ||
            piece.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
        if (!out.empty()) out += '/';
        out += piece;
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return out + ".md";
}

std::optional<CivilDate> daily_note_date(std::string_view note_path, std::string_view folder,
                                         std::string_view pattern) {
    std::string path(note_path);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const std::string_view dir = prepare_folder(folder);
    std::string_view name = path;
    if (!dir.empty()) {
        if (name.size() <= dir.size() || !name.starts_with(dir) || name[dir.size()] != '/')
            return std::nullopt;
        name.remove_prefix(dir.size() + 1);
    }
    if (name.size() >= 3 && name.substr(name.size() - 3) == ".md") name.remove_suffix(3);
    const std::string items = daily_pattern_to_strftime(prepare_pattern(pattern));
    const auto date = parse_time_pattern(name, items);
    if (!date) return std::nullopt;
    const auto again = daily_note_name(folder, pattern, *date);
    if (!again || *again != path) return std::nullopt;
    return date;
}

std::filesystem::path note_path_in(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path typed{std::string(trim(name))};
    std::filesystem::path out = folder;
    std::string last;
    for (const auto& part : typed.relative_path()) {
        const std::string s = part.string();
        if (s.empty() || s == "." || s == "..") continue;
        out /= part;
        last = s;
    }
    const std::size_t dot = last.rfind('.');
    if (!last.empty() && (dot == std::string::npos || dot == 0)) out += ".md";
    return out;
}

CivilDate local_today() {
    if (auto fields = local_fields(static_cast<std::int64_t>(unix_now()))) return fields->date;
    return civil_from_days(static_cast<std::int64_t>(unix_now() / 86400));
}

}  // namespace tavrik
