#include "core/document/inline_marks.h"

#include <algorithm>
#include <limits>

#include "core/commonmark/event.h"
#include "core/document/edit_text.h"
#include "shared/utf8.h"

namespace tavrik::marks {

namespace {

// Character offsets of byte offsets, counted from the last one asked for: events come nearly
// in order, so a line's events cost about one pass over it, not one each.
struct CharCursor {
    std::string_view text;
    std::size_t byte = 0, chars = 0;

    std::size_t at(std::size_t b) {
        b = std::min(b, text.size());
        if (b >= byte) chars += utf8_char_count(text.substr(byte, b - byte));
        else chars -= utf8_char_count(text.substr(b, byte - b));
        byte = b;
        return chars;
    }
};

std::size_t run_of(const std::u32string& c, std::size_t from, char32_t ch) {
    std::size_t n = 0;
    while (from + n < c.size() && c[from + n] == ch) ++n;
    return n;
}

}  // namespace

std::vector<InlineMark> find_marks(std::string_view text, std::string_view marker) {
    std::vector<InlineMark> out;
    // No mark stands where none of its characters does (emphasis takes "_" as well as "*"): most
    // lines are never parsed.
    if (marker.empty() || text.find_first_of(marker == "*" ? std::string_view("*_") : marker.substr(0, 1)) ==
                              std::string_view::npos)
        return out;
    std::u32string c = to_u32(text);
    std::vector<std::pair<std::size_t, std::size_t>> code;
    commonmark::Options options;
    options.strikethrough = true;
    commonmark::Parser parser(text, options);
    commonmark::Event ev;
    CharCursor starts{text}, ends{text};
    while (parser.next(ev)) {
        std::size_t s = starts.at(ev.range.start);
        std::size_t e = ends.at(ev.range.end);
        if (ev.kind == commonmark::EventKind::Code) {
            std::size_t t = run_of(c, s, U'`');
            if (marker == "`" && e >= s + 2 * t) out.push_back({s, s + t, e - t, e});
            code.emplace_back(s, e);
            continue;
        }
        if (ev.kind != commonmark::EventKind::Start || e < s + 2) continue;
        auto kind = ev.tag.kind;
        if (marker == "*" && kind == commonmark::TagKind::Emphasis) {
            out.push_back({s, s + 1, e - 1, e});
        } else if (marker == "**" && kind == commonmark::TagKind::Strong &&
                   text.substr(ev.range.start).starts_with("**") && e >= s + 4) {
            out.push_back({s, s + 2, e - 2, e});
        } else if (marker == "~~" && kind == commonmark::TagKind::Strikethrough) {
            std::size_t t = run_of(c, s, U'~');
            if (e >= s + 2 * t) out.push_back({s, s + t, e - t, e});
        }
    }
    if (marker == "==") {
        out.clear();
        std::size_t n = c.size();
        constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
        std::size_t pending = none;  // where an unclosed "==" opens
        std::size_t p = 0;
        auto in_code = [&](std::size_t at) {
            return std::any_of(code.begin(), code.end(),
                               [&](const auto& r) { return r.first <= at && at < r.second; });
        };
        while (p + 1 < n) {
            if (c[p] == U'=' && c[p + 1] == U'=' && !in_code(p)) {
                if (pending != none) {
                    if (p > pending + 2 && !is_white_space_char(c[p - 1])) {
                        out.push_back({pending, pending + 2, p, p + 2});
                        pending = none;
                        p += 2;
                    } else {
                        p += 1;
                    }
                } else if (p + 2 < n && !is_white_space_char(c[p + 2]) && c[p + 2] != U'=') {
                    pending = p;
                    p += 2;
                } else {
                    p += 1;
                }
            } else {
                p += 1;
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const InlineMark& a, const InlineMark& b) {
        return a.open_start < b.open_start;
    });
    return out;
}

std::optional<InlineMark> enclosing_mark(const FormatSegment& segment, std::string_view marker) {
    std::uint64_t a = segment.start, b = segment.end;
    std::optional<InlineMark> best;
    for (const InlineMark& m : find_marks(segment.text, marker)) {
        bool fits = a < b ? m.open_start <= a && m.close_end >= b &&
                                std::max(m.open_end, a) < std::min(m.close_start, b)
                          : m.open_end <= a && a <= m.close_start;
        if (!fits) continue;
        if (!best || m.close_end - m.open_start < best->close_end - best->open_start) best = m;
    }
    return best;
}

bool is_empty_marker_pair(const FormatSegment& segment, std::string_view marker) {
    if (segment.start != segment.end || marker.empty()) return false;
    std::u32string c = to_u32(segment.text);
    std::size_t p = std::min<std::size_t>(segment.start, c.size());
    if (marker.find_first_not_of('*') == std::string_view::npos) {
        std::size_t before = 0, after = 0;
        while (before < p && c[p - 1 - before] == U'*') ++before;
        while (p + after < c.size() && c[p + after] == U'*') ++after;
        if (before != after || before >= 4) return false;
        if (marker == "*") return before % 2 == 1;
        if (marker == "**") return before == 2 || before == 3;
        return before >= marker.size();
    }
    std::u32string m = to_u32(marker);
    std::size_t k = m.size();
    if (p < k || p + k > c.size()) return false;
    return c.compare(p - k, k, m) == 0 && c.compare(p, k, m) == 0;
}

bool is_formatted(const FormatSegment& segment, std::string_view marker) {
    return enclosing_mark(segment, marker).has_value() || is_empty_marker_pair(segment, marker);
}

}  // namespace tavrik::marks
