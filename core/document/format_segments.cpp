#include "core/document/format_segments.h"

#include <algorithm>

#include "core/document/color_spans.h"
#include "core/document/edit_text.h"
#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {

bool is_colon_block_role(std::uint8_t role) {
    return role == 0 || role == 1 || (role >= 11 && role <= 16);
}

FormatScope line_format_scope(const ParsedLine* parsed, std::string_view text) {
    std::string_view trimmed = mdtext::trim_white_start(text);
    if (!parsed) {
        if (trimmed.starts_with("|"))
            return is_table_delimiter_row(text) ? FormatScope::skip : FormatScope::table_cells;
        return FormatScope::whole_line;
    }
    auto kind = static_cast<std::uint8_t>(parsed->kind);
    auto role = static_cast<std::uint8_t>(parsed->role.code);
    if (kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 9) return FormatScope::skip;
    if (kind == 8)
        return is_table_delimiter_row(text) ? FormatScope::skip : FormatScope::table_cells;
    if (role == 17) return FormatScope::skip;
    if (is_colon_block_role(role) && trimmed.starts_with(":::")) return FormatScope::skip;
    return FormatScope::whole_line;
}

std::vector<std::pair<std::size_t, std::size_t>> cell_content_chars(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const auto& [start, end] : cell_content_ranges(text))
        out.emplace_back(chars_in_bytes(text, start), chars_in_bytes(text, end));
    return out;
}

std::vector<FormatSegment> format_segments(const Rope& rope, const std::vector<ParsedLine>& parsed,
                                           CharIdx anchor, CharIdx head) {
    std::vector<FormatSegment> out;
    CharIdx f = std::min(anchor, head);
    CharIdx t = std::max(anchor, head);
    LineIdx first = rope.char_to_line(f);
    LineIdx last = rope.char_to_line(t);
    if (last > first && t == rope.line_to_char(last)) --last;
    LineIdx t_line = rope.char_to_line(t);
    for (LineIdx l = first; l <= last; ++l) {
        std::string text = line_text(rope, l);
        const std::size_t n = utf8_char_count(text);
        CharIdx ls = rope.line_to_char(l);
        const ParsedLine* rec = l.value < parsed.size() ? &parsed[l.value] : nullptr;
        FormatScope scope = line_format_scope(rec, text);
        if (scope == FormatScope::skip) continue;
        std::size_t content_start = markup_prefix_chars(text);
        if (l == first) content_start = std::max(content_start, f - ls);
        std::size_t content_end = n;
        if (l == t_line) content_end = std::min(content_end, t - ls);
        if (anchor == head) {
            out.push_back(FormatSegment{text, ls.value, content_start, content_start});
            return out;
        }
        // Decoded only for a selection, whose ends are trimmed of white space.
        const std::u32string chars = to_u32(text);
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        if (scope == FormatScope::whole_line)
            ranges.emplace_back(0, n);
        else
            ranges = cell_content_chars(text);
        for (auto [a, b] : ranges) {
            std::size_t lo = std::max(a, content_start);
            std::size_t hi = std::min(b, content_end);
            if (lo >= hi) continue;
            std::size_t s = lo, e = hi;
            while (s < e && is_white_space_char(chars[s])) ++s;
            if (s == e) {
                s = lo;
                e = hi;
            } else {
                while (e > s && is_white_space_char(chars[e - 1])) --e;
            }
            out.push_back(FormatSegment{text, ls.value, s, e});
        }
    }
    return out;
}

}  // namespace tavrik
