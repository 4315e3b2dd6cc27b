#include "core/markdown/property_lines.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

bool is_marker_line(std::string_view line, bool allow_dots) {
    std::string_view t = trim_white_end(line);
    return t == "---" || (allow_dots && t == "...");
}

}  // namespace

bool is_tag_key(std::string_view key) {
    return equals_ignore_ascii_case(key, "tag") || equals_ignore_ascii_case(key, "tags");
}

std::optional<PropertySplit> split_property_line(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view key = line.substr(0, colon);
    for (std::size_t i = 0; i < key.size();) {
        const char a = key[i];
        if (static_cast<unsigned char>(a) < 0x80) {
            // ASCII, without decoding: is_letter_or_digit is an ASCII letter or digit here.
            if (!(is_ascii_alpha(a) || is_ascii_digit(a) || a == '-' || a == '_')) return std::nullopt;
            ++i;
            continue;
        }
        char32_t c = decode_utf8(key, i);
        if (!(is_letter_or_digit(c) || c == '-' || c == '_')) return std::nullopt;
    }
    return PropertySplit{key, line.substr(colon + 1)};
}

std::optional<std::vector<std::string_view>> front_matter_lines(std::string_view text) {
    // Lines are cut only as far as the closing marker: the body is never split.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
        if (lines.empty()) {
            if (!is_marker_line(line, false)) return std::nullopt;
        } else if (is_marker_line(line, true)) {
            lines.erase(lines.begin());
            return lines;
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return std::nullopt;
}

std::string front_matter_head(const Rope& text) {
    std::string head;
    const std::size_t lines = text.len_lines();
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string line = text.line(LineIdx{i});
        head += line;
        std::string_view bare = line;
        if (bare.ends_with('\n')) bare.remove_suffix(1);
        if (i == 0 ? !is_marker_line(bare, false) : is_marker_line(bare, true)) break;
    }
    return head;
}

std::optional<std::string> property_value(const std::vector<std::string_view>& lines, std::string_view key) {
    for (std::string_view line : lines) {
        auto split = split_property_line(line);
        if (!split || !equals_ignore_ascii_case(split->key, key)) continue;
        std::string_view v = trim_white(split->rest);
        while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
        if (!v.empty()) return std::string(v);
    }
    return std::nullopt;
}

std::optional<std::string> property_value(std::string_view text, std::string_view key) {
    auto lines = front_matter_lines(text);
    if (!lines) return std::nullopt;
    return property_value(*lines, key);
}

std::pair<std::size_t, std::size_t> trim_tag_piece(std::string_view text, std::size_t start,
                                                   std::size_t end) {
    while (start < end) {
        std::size_t j = start;
        char32_t c = decode_utf8(text, j);
        if (j > end) break;
        if (!(is_white_space(c) || c == '"' || c == '#' || c == '\'' || c == '[' || c == ']')) break;
        start = j;
    }
    while (end > start) {
        std::size_t s = 0;
        char32_t c = previous_char(text, end, &s);
        if (s < start) break;
        if (!(is_white_space(c) || c == '"' || c == '\'' || c == '[' || c == ']')) break;
        end = s;
    }
    return {start, end};
}

std::vector<std::pair<std::size_t, std::size_t>> split_tag_list(std::string_view value) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::string_view lead = trim_white_start(value);
    const bool list_mode = (!lead.empty() && lead[0] == '[') || value.find(',') != std::string_view::npos;
    std::size_t piece_start = 0;
    bool in_tag = false;
    char32_t quote = 0;
    auto add = [&](std::size_t s, std::size_t e) {
        auto [a, b] = trim_tag_piece(value, s, e);
        if (a < b) out.emplace_back(a, b);
    };
    for (std::size_t i = 0; i < value.size();) {
        std::size_t at = i;
        char32_t c = decode_utf8(value, i);
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        bool sep = list_mode ? c == ',' : is_white_space(c);
        if (sep) {
            add(piece_start, at);
            piece_start = i;
            in_tag = false;
            continue;
        }
        if (in_tag) continue;
        if (c == '"' || c == '\'') {
            quote = c;
            in_tag = true;
        } else if (c == '[' || is_white_space(c)) {
        } else {
            in_tag = true;
        }
    }
    add(piece_start, value.size());
    return out;
}

void tag_value_runs(std::string_view line, std::size_t start, bool single,
                    std::vector<StyleRun>& runs) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (single) {
        ranges.push_back(trim_tag_piece(line, start, line.size()));
    } else {
        for (auto [a, b] : split_tag_list(line.substr(start))) ranges.emplace_back(start + a, start + b);
    }
    std::size_t cursor = start;
    for (auto [a, b] : ranges) {
        if (a >= b) continue;
        append_run(runs, cursor, a, SYNTAX);
        append_run(runs, a, b, TAG);
        cursor = b;
    }
    append_run(runs, cursor, line.size(), SYNTAX);
}

std::vector<StyleRun> front_matter_line_runs(std::string_view line, LineRole role) {
    std::vector<StyleRun> runs;
    if (role.code == RoleCode::PropertyItem) {
        std::size_t dash = line.find('-');
        std::size_t from = 0;
        if (dash != std::string_view::npos) {
            append_run(runs, 0, dash + 1, SYNTAX);
            from = dash + 1;
        }
        tag_value_runs(line, from, true, runs);
        return runs;
    }
    if (is_marker_line(line, true)) {
        append_run(runs, 0, line.size(), SYNTAX);
        return runs;
    }
    if (auto split = split_property_line(line)) {
        std::size_t after = split->key.size() + 1;
        append_run(runs, 0, after, PROPERTY_KEY);
        if (is_tag_key(split->key)) {
            tag_value_runs(line, after, false, runs);
        } else {
            append_run(runs, after, line.size(), 0);
        }
        return runs;
    }
    append_run(runs, 0, line.size(), 0);
    return runs;
}

}  // namespace tavrik
