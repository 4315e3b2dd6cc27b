#include "ui/views/cards/card_texts.h"

#include <cstdio>

#include "core/dates/dates.h"
#include "core/markdown/unicode_text.h"
#include "shared/number.h"

namespace tavrik {

std::string size_text(std::uint64_t bytes) {
    char buf[64];
    if (bytes < 1024) {
        std::snprintf(buf, sizeof buf, "%llu B", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024ull * 1024ull) {
        std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    }
    return buf;
}

std::string_view count_word(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return count == 1 ? singular : plural;
}

std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return group_digits(count) + " " + std::string(count_word(count, singular, plural));
}

std::string card_reading_time(std::uint64_t words) {
    if (words < 230) return "<1 min";
    return std::to_string((words + 229) / 230) + " min";
}

std::optional<std::string> date_line_value(const std::optional<std::string>& text,
                                           std::optional<std::int64_t> time, std::uint64_t now) {
    if (text) {
        if (std::optional<std::uint64_t> date = parse_date(*text)) return relative_time_text(*date, now);
        return *text;
    }
    if (time && *time >= 0) return relative_time_text(static_cast<std::uint64_t>(*time), now);
    return std::nullopt;
}

std::string file_stem_label(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::optional<std::string> folder_description(std::string_view text) {
    std::string_view body = text;
    auto opens_with = [&](std::string_view marker) { return text.substr(0, marker.size()) == marker; };
    if (opens_with("---\n") || opens_with("---\r\n")) {
        std::size_t close = text.find("\n---", 3);
        if (close == std::string_view::npos) return std::nullopt;
        std::size_t end = text.find('\n', close + 1);
        if (end == std::string_view::npos) return std::nullopt;
        body = text.substr(end + 1);
    }
    std::string joined;
    while (!body.empty()) {
        std::size_t nl = body.find('\n');
        std::string_view line = body.substr(0, nl);
        body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
        line = mdtext::trim_white(line);
        if (line.empty() || line.front() == '#') continue;
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    if (joined.empty()) return std::nullopt;
    // The first 180 characters, cut on a scalar boundary.
    std::size_t i = 0, chars = 0;
    while (i < joined.size() && chars < 180) {
        i += mdtext::utf8_length(static_cast<unsigned char>(joined[i]));
        ++chars;
    }
    if (i >= joined.size()) return joined;
    return joined.substr(0, i) + "…";
}

}  // namespace tavrik
