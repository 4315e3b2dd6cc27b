#include "core/markdown/partial.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/table.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

std::vector<std::string_view> chunks(const Rope& rope) {
    std::vector<std::string_view> out;
    rope.for_each_chunk([&](std::string_view c) {
        if (!c.empty()) out.push_back(c);
        return true;
    });
    return out;
}

// Leaves shared by the two ropes (an edited rope keeps most of them) compare without reading.
std::size_t matching(const char* x, const char* y, std::size_t len) {
    if (x == y || std::memcmp(x, y, len) == 0) return len;
    std::size_t k = 0;
    while (x[k] == y[k]) ++k;
    return k;
}

std::size_t matching_backwards(const char* x_end, const char* y_end, std::size_t len) {
    if (x_end == y_end || std::memcmp(x_end - len, y_end - len, len) == 0) return len;
    std::size_t k = 0;
    while (x_end[-1 - static_cast<std::ptrdiff_t>(k)] == y_end[-1 - static_cast<std::ptrdiff_t>(k)]) ++k;
    return k;
}

// `a` is the old rope's chunk list; the new rope's chunks are walked only as far as they agree.
std::size_t common_prefix(const std::vector<std::string_view>& a, const Rope& b) {
    std::size_t n = 0, ia = 0, oa = 0;
    b.for_each_chunk([&](std::string_view y) {
        std::size_t ob = 0;
        while (ob < y.size()) {
            if (ia >= a.size()) return false;
            const std::size_t len = std::min(a[ia].size() - oa, y.size() - ob);
            const std::size_t k = matching(a[ia].data() + oa, y.data() + ob, len);
            n += k;
            if (k < len) return false;
            oa += len;
            ob += len;
            if (oa == a[ia].size()) ++ia, oa = 0;
        }
        return true;
    });
    return n;
}

std::size_t common_suffix(const std::vector<std::string_view>& a, const Rope& b, std::size_t limit) {
    std::size_t n = 0, ia = a.size(), oa = 0;
    b.for_each_chunk_reverse([&](std::string_view y) {
        std::size_t ob = 0;
        while (ob < y.size()) {
            if (ia == 0 || n >= limit) return false;
            const std::string_view x = a[ia - 1];
            const std::size_t len = std::min({x.size() - oa, y.size() - ob, limit - n});
            const std::size_t k = matching_backwards(x.data() + x.size() - oa, y.data() + y.size() - ob, len);
            n += k;
            if (k < len) return false;
            oa += len;
            ob += len;
            if (oa == x.size()) --ia, oa = 0;
        }
        return true;
    });
    return n;
}

std::size_t line_at(const Rope& rope, std::size_t byte) {
    return rope.byte_to_line(ByteIdx(byte)).value;
}

std::string rope_line(const Rope& rope, std::size_t line) { return rope.line(LineIdx(line)); }

std::string_view without_break(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool is_plain(const ParsedLine& l) {
    return (l.kind == LineKind::Plain || l.kind == LineKind::Heading) && l.role == LineRole::NoRole() &&
           l.align == 0 && l.quote.depth == 0 && l.list_depth == 0;
}

bool is_table_line(const ParsedLine& l) {
    return l.kind == LineKind::TableLine && l.role == LineRole::NoRole() && l.quote.depth == 0 && l.list_depth == 0;
}

// Skips white space, then any run of quote markers and list markers followed by a blank.
std::string_view after_markers(std::string_view s) {
    while (true) {
        s = trim_white_start(s);
        if (s.empty()) return s;
        if (s[0] == '>') {
            s.remove_prefix(1);
            continue;
        }
        std::size_t m = 0;
        if (s[0] == '*' || s[0] == '+' || s[0] == '-') {
            m = 1;
        } else if (is_ascii_digit(s[0])) {
            while (m < s.size() && is_ascii_digit(s[m])) ++m;
            if (m < s.size() && (s[m] == '.' || s[m] == ')')) ++m;
            else return s;
        }
        if (m == 0 || m >= s.size() || (s[m] != ' ' && s[m] != '\t')) return s;
        s.remove_prefix(m);
    }
}

}  // namespace

std::optional<ChangedBytes> changed_byte_range(const Rope& old_text, const Rope& new_text) {
    const std::size_t old_len = old_text.len_bytes().value, new_len = new_text.len_bytes().value;
    const auto old_chunks = chunks(old_text);
    const std::size_t p = common_prefix(old_chunks, new_text);
    if (p == old_len && p == new_len) return std::nullopt;
    const std::size_t s = common_suffix(old_chunks, new_text, std::min(old_len - p, new_len - p));
    return ChangedBytes{p, old_len - s, new_len - s};
}

std::optional<ChangedLines> changed_line_range(const Rope& old_text, const Rope& new_text) {
    const auto bytes = changed_byte_range(old_text, new_text);
    if (!bytes) return std::nullopt;
    ChangedLines c;
    c.start = std::min(line_at(old_text, bytes->start), line_at(new_text, bytes->start));
    c.old_end = line_at(old_text, bytes->old_end) + 1;
    c.new_end = line_at(new_text, bytes->new_end) + 1;
    return c;
}

bool can_reparse_partially(std::string_view text) {
    // "\r\n", "\n" and a lone "\r" each end a line.
    for (const markdown::LineRange& r : markdown::split_lines(text)) {
        const std::string_view line = text.substr(r.start, r.end - r.start);
        std::string_view lead = trim_white_start(line);
        if (!lead.empty() && (lead[0] == '<' || lead[0] == '[')) return false;
        std::string_view content = after_markers(line);
        if (!content.empty()) {
            if (content[0] == '<') return false;
            // A definition's label may go on over the next lines: a bracket not closed on its
            // own line, or closed only after an escaped one, may open one.
            if (content[0] == '[' && !content.starts_with("[[") &&
                (content.find("]:", 1) != std::string_view::npos || content.find(']', 1) == std::string_view::npos ||
                 content.find("\\]", 1) != std::string_view::npos))
                return false;
        }
    }
    return true;
}

bool is_blank_line(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

bool is_simple_line(std::string_view line, bool after_text) {
    if (is_blank_line(line)) return true;
    std::size_t spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    if (after_text ? spaces > 3 : spaces > 0) return false;
    std::size_t i = spaces;
    char32_t c = decode_utf8(line, i);
    if (c == '"' || c == '#' || c == '\'' || c == '(' || (c < 0x80 && is_ascii_alpha(static_cast<char>(c))) ||
        (c >= 0x80 && is_alphabetic(c)))
        return true;
    if (c < 0x80 && is_ascii_digit(static_cast<char>(c))) {
        std::size_t j = spaces;
        while (j < line.size() && is_ascii_digit(line[j])) ++j;
        return !(j < line.size() && (line[j] == '.' || line[j] == ')'));
    }
    return false;
}

namespace {

// Where a path re-parsed: the stretch, and the records it had before when asked for.
struct Spliced {
    ChangedLines& lines;
    std::vector<ParsedLine>* before = nullptr;
};
void splice(Spliced& out, std::vector<ParsedLine>& lines, std::size_t start, std::size_t old_end,
            std::vector<ParsedLine> parsed);

bool context_is_settled(const Rope& old_text, const std::vector<ParsedLine>& lines, std::size_t start);
// A stretch of plain paragraph lines between blank lines, re-parsed on its own.
bool reparse_paragraphs(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                        const ParseOptions& options, const ChangedLines& changed, Spliced& out);
// An edit inside the front matter that leaves its closing line where it was: the body is
// parsed from below that line alone, so only the front matter's lines are parsed again.
bool reparse_front_matter(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                          const ParseOptions& options, const ChangedLines& changed, Spliced& out);
// The lines between two top-level list items around the change, re-parsed on their own.
bool reparse_list_items(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                        const ParseOptions& options, const ChangedLines& changed, Spliced& out);
// The top-level blocks around the change (a table, a fenced block and what its change reaches,
// the front matter), from a line no block above reaches to one where the parse is back in step.
bool reparse_block_window(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                          const ParseOptions& options, const ChangedLines& changed, Spliced& out);

}  // namespace

bool reparse_changed_lines(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                           const ParseOptions& options, ChangedLines* replaced,
                           std::vector<ParsedLine>* replaced_records) {
    if (lines.size() != old_text.len_lines()) return false;
    auto changed = changed_line_range(old_text, new_text);
    ChangedLines ignored;
    if (!replaced) replaced = &ignored;
    *replaced = ChangedLines{};
    if (replaced_records) replaced_records->clear();
    Spliced out{*replaced, replaced_records};
    if (!changed) return true;
    std::size_t start = changed->start, old_end = changed->old_end, new_end = changed->new_end;

    if (old_end == start + 1 && new_end == start + 1 && start < lines.size() &&
        is_table_line(lines[start])) {
        std::size_t first = start;
        while (first > 0 && is_table_line(lines[first - 1])) --first;
        if (start >= first + 2) {
            const std::string header = rope_line(new_text, first);
            const std::string delimiter = rope_line(new_text, first + 1);
            const std::string row = rope_line(new_text, start);
            auto ok = [](const std::string& l) { return !l.empty() && l[0] == '|'; };
            // Cells do not close inline tags: one left open in a row above styles this row, one
            // opened or closed in this row styles the rows below, and one from blocks above
            // the table reaches into it.
            bool tags_settled = rope_line(old_text, start).find('<') == std::string::npos &&
                                row.find('<') == std::string::npos && context_is_settled(old_text, lines, first);
            for (std::size_t l = first; tags_settled && l < start; ++l)
                tags_settled = rope_line(old_text, l).find('<') == std::string::npos;
            if (tags_settled && ok(header) && ok(delimiter) && ok(row) && !is_table_delimiter_row(without_break(row))) {
                auto parsed = parse_markdown(header + delimiter + row, options);
                if (parsed.size() > 2 && parsed[0].kind == LineKind::TableLine &&
                    parsed[1].kind == LineKind::TableLine && parsed[2].kind == LineKind::TableLine) {
                    const std::uint8_t align = lines[start].align;
                    parsed[2].align = align;
                    parsed.erase(parsed.begin(), parsed.begin() + 2);
                    parsed.resize(1);
                    splice(out, lines, start, start + 1, std::move(parsed));
                    return true;
                }
            }
        }
    }

    return reparse_front_matter(old_text, lines, new_text, options, *changed, out) ||
           reparse_paragraphs(old_text, lines, new_text, options, *changed, out) ||
           reparse_block_window(old_text, lines, new_text, options, *changed, out) ||
           reparse_list_items(old_text, lines, new_text, options, *changed, out);
}

namespace {

// Splices the records of lines [start, start + parsed lines) over old lines [start, old_end).
void splice(Spliced& out, std::vector<ParsedLine>& lines, std::size_t start, std::size_t old_end,
            std::vector<ParsedLine> parsed) {
    const std::size_t n = parsed.size();
    out.lines = ChangedLines{start, old_end, start + n};
    if (out.before)
        out.before->assign(std::make_move_iterator(lines.begin() + static_cast<long>(start)),
                           std::make_move_iterator(lines.begin() + static_cast<long>(old_end)));
    const std::size_t old_n = old_end - start;
    const std::size_t same = std::min(n, old_n);
    std::move(parsed.begin(), parsed.begin() + static_cast<long>(same), lines.begin() + static_cast<long>(start));
    if (n > old_n) {
        lines.insert(lines.begin() + static_cast<long>(start + same), std::make_move_iterator(parsed.begin() + static_cast<long>(same)),
                     std::make_move_iterator(parsed.end()));
    } else if (old_n > n) {
        lines.erase(lines.begin() + static_cast<long>(start + same), lines.begin() + static_cast<long>(old_end));
    }
}

std::string line_bytes(const Rope& rope, std::size_t first, std::size_t end) {
    const std::size_t from = rope.line_to_byte(LineIdx(first)).value;
    const std::size_t to = end < rope.len_lines() ? rope.line_to_byte(LineIdx(end)).value : rope.len_bytes().value;
    return rope.slice(rope.byte_to_char(ByteIdx(from)), rope.byte_to_char(ByteIdx(to)));
}

// Lines of a rope read a block at a time, for walks that look at many lines in a row (a
// line read alone costs a search of the rope each).
class LineReader {
public:
    explicit LineReader(const Rope& rope) : rope_(rope), count_(rope.len_lines()) {}

    // Line l (below the line count) without its break.
    std::string_view line(std::size_t l) {
        if (l < lo_ || l >= hi_) load(l);
        const markdown::LineRange& r = ranges_[l - lo_];
        return std::string_view(block_).substr(r.start, r.end - r.start);
    }

private:
    void load(std::size_t l) {
        constexpr std::size_t kHalf = 128;
        lo_ = l > kHalf ? l - kHalf : 0;
        hi_ = std::min(count_, l + kHalf + 1);
        block_ = line_bytes(rope_, lo_, hi_);
        ranges_ = markdown::split_lines(block_);
    }

    const Rope& rope_;
    std::size_t count_;
    std::size_t lo_ = 0, hi_ = 0;
    std::string block_;
    std::vector<markdown::LineRange> ranges_;
};

// A line that opens or closes a block together with a matching line further on (fences, colon
// blocks, "$$" math, the front matter's closing line), or hides lines that would match others.
bool has_block_pair_line(std::string_view text) {
    for (const markdown::LineRange& r : markdown::split_lines(text)) {
        const std::string_view line = text.substr(r.start, r.end - r.start);
        const std::string_view content = after_markers(line);
        const std::string_view trimmed = trim_white_end(line);
        if (trimmed == "---" || trimmed == "..." || content.starts_with(":::") || content.starts_with("$$") || content.starts_with("```") ||
            content.starts_with("~~~"))
            return true;
    }
    return false;
}

bool is_fence_close(const ParsedLine& l) { return l.role.code == RoleCode::FenceClose; }

// Whether the lines above `start` leave nothing open that reaches into a stretch parsed on its
// own there. The blank lines that end a fence left open to the end of the note (or its list
// item) parse as plain lines, yet text typed after them is code or turns them into code. An
// inline tag left open in a table cell styles the blocks after the table until the next
// paragraph, heading or list item ends, across code blocks, rules and quotes. So the walk
// passes closed fences, indented code, rules, quotes and tables without "<", and the nearest
// other line with content decides.
bool context_is_settled(const Rope& old_text, const std::vector<ParsedLine>& lines, std::size_t start) {
    // Records passed over before giving up: a block this long is rare, and a full parse is the
    // safe answer.
    constexpr std::size_t kReach = 4096;
    std::size_t walked = 0;
    std::size_t l = start;
    while (l > 0) {
        if (++walked > kReach) return false;
        const ParsedLine& above = lines[l - 1];
        const RoleCode role = above.role.code;
        if (is_fence_close(above)) {
            std::size_t open = l - 1;
            while (open > 0 && lines[open].role.code != RoleCode::FenceOpen) {
                if (++walked > kReach) return false;
                --open;
            }
            if (lines[open].role.code != RoleCode::FenceOpen) return false;
            l = open;
            continue;
        }
        const std::string above_text = rope_line(old_text, l - 1);
        if (is_blank_line(above_text) || role == RoleCode::IndentedCode) {
            --l;
            continue;
        }
        if (above.quote.depth > 0) {
            // Tables in a quote read as quote lines; a table needs a "|" in its delimiter row.
            std::size_t first = l - 1;
            bool pipe = false, tag = false;
            while (true) {
                const std::string text = rope_line(old_text, first);
                if (has_block_pair_line(text)) return false;
                pipe = pipe || text.find('|') != std::string::npos;
                tag = tag || text.find('<') != std::string::npos;
                if (first == 0 || lines[first - 1].quote.depth == 0) break;
                if (++walked > kReach) return false;
                --first;
            }
            if (pipe && tag) return false;
            l = first;
            continue;
        }
        if (above.kind == LineKind::TableLine || above.kind == LineKind::Rule) {
            if (above_text.find('<') != std::string::npos || has_block_pair_line(above_text)) return false;
            --l;
            continue;
        }
        return role != RoleCode::FenceOpen && role != RoleCode::FenceBody && !has_block_pair_line(above_text);
    }
    return true;
}

// A line that, below a paragraph, opens a block of its own that no line above changes: a
// bullet item with content (no "|", which could make a table's delimiter row) or an opening
// fence, each at the line's start and read so before the edit.
bool starts_block_below_paragraph(std::string_view line, const ParsedLine& before) {
    if (before.quote.depth != 0 || before.align != 0) return false;
    const std::string_view content = without_break(line);
    if (content.starts_with("```") || content.starts_with("~~~")) return before.role.code == RoleCode::FenceOpen;
    if (content.size() < 3 || (content[0] != '-' && content[0] != '*' && content[0] != '+') ||
        (content[1] != ' ' && content[1] != '\t') || content.find('|') != std::string_view::npos)
        return false;
    return before.kind == LineKind::ListItem && before.role == LineRole::NoRole() &&
           !is_blank_line(content.substr(2));
}

bool reparse_paragraphs(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                        const ParseOptions& options, const ChangedLines& changed, Spliced& out) {
    std::size_t start = changed.start, old_end = changed.old_end, new_end = changed.new_end;
    const std::size_t new_count = new_text.len_lines();
    const std::size_t old_count = old_text.len_lines();
    // Out to the blank lines around the change; a line that cannot be simple ends the walk
    // at once, so a long list or table costs no more than its first such line.
    while (start > 0) {
        // A closing fence ends its block whatever follows, like a blank line.
        if (is_fence_close(lines[start - 1])) break;
        const std::string line = rope_line(new_text, start - 1);
        if (is_blank_line(line)) break;
        if (!is_simple_line(line, true)) return false;
        --start;
    }
    // A list item or an opening fence below may end the stretch too: it starts a block of its
    // own after a paragraph. It is parsed with the stretch and must come out as before.
    bool block_below = false;
    while (new_end < new_count) {
        const std::string line = rope_line(new_text, new_end);
        if (is_blank_line(line)) break;
        if (!is_simple_line(line, true)) {
            if (old_end >= old_count || !starts_block_below_paragraph(line, lines[old_end])) return false;
            block_below = true;
            break;
        }
        ++new_end;
        ++old_end;
    }
    if (old_end > old_count) return false;

    bool clean = (start == 0 || is_plain(lines[start - 1]) || is_fence_close(lines[start - 1])) &&
                 (old_end == old_count || block_below || is_plain(lines[old_end])) &&
                 context_is_settled(old_text, lines, start);
    for (std::size_t l = start; clean && l < old_end; ++l) {
        const bool after = l != start && !is_blank_line(rope_line(old_text, l - 1));
        clean = is_plain(lines[l]) && is_simple_line(rope_line(old_text, l), after);
    }
    if (new_end <= start) return false;
    bool all_blank = true;
    for (std::size_t l = start; l < new_end; ++l) {
        const std::string line = rope_line(new_text, l);
        const bool after = l != start && !is_blank_line(rope_line(new_text, l - 1));
        if (!is_simple_line(line, after)) return false;
        if (!is_blank_line(line)) all_blank = false;
    }
    if (all_blank || !clean) return false;
    // Blank lines inside a list item or footnote parse as plain lines, and text typed into
    // them closes that container: an indented line after the stretch would change meaning.
    bool old_all_blank = true;
    for (std::size_t l = start; l < old_end && old_all_blank; ++l) old_all_blank = is_blank_line(rope_line(old_text, l));
    // The block below began after a paragraph before the edit too, not inside a list above.
    if (block_below && old_all_blank) return false;
    if (old_all_blank) {
        for (std::size_t l = new_end; l < new_count; ++l) {
            const std::string line = rope_line(new_text, l);
            if (is_blank_line(line)) continue;
            if (line[0] == ' ' || line[0] == '\t') return false;
            break;
        }
    }

    auto parsed = parse_markdown(line_bytes(new_text, start, new_end + (block_below ? 1 : 0)), options);
    const std::size_t n = new_end - start;
    if (parsed.size() < n + (block_below ? 1 : 0)) return false;
    if (block_below && parsed[n] != lines[old_end]) return false;
    parsed.resize(n);
    splice(out, lines, start, old_end, std::move(parsed));
    return true;
}

bool reparse_front_matter(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                          const ParseOptions& options, const ChangedLines& changed, Spliced& out) {
    std::size_t matter_end = 0;
    while (matter_end < lines.size() && lines[matter_end].kind == LineKind::FrontMatterLine) ++matter_end;
    // The changed lines lie inside it (its closing line included), and as many of them.
    if (matter_end < 2 || matter_end >= lines.size() || changed.old_end > matter_end || changed.new_end != changed.old_end)
        return false;
    if (new_text.len_lines() != old_text.len_lines()) return false;
    auto parsed = parse_markdown(line_bytes(new_text, 0, matter_end), options);
    if (parsed.size() < matter_end) return false;
    for (std::size_t l = 0; l < matter_end; ++l)
        if (parsed[l].kind != LineKind::FrontMatterLine) return false;
    // Its closing line closes it still: the first line after the opening one that can.
    if (parsed.size() > matter_end && parsed[matter_end].kind == LineKind::FrontMatterLine) return false;
    parsed.resize(matter_end);
    splice(out, lines, 0, matter_end, std::move(parsed));
    return true;
}

bool is_list_restart(const ParsedLine& parsed, std::string_view line) {
    if (parsed.kind != LineKind::ListItem || parsed.quote.depth != 0 || parsed.align != 0 ||
        parsed.role != LineRole::NoRole() || line.empty())
        return false;
    return line[0] == '-' || line[0] == '*' || line[0] == '+' || is_ascii_digit(line[0]);
}

// The first line of a quote that starts at the line's start, outside any list.
bool is_quote_start(const ParsedLine& parsed, std::string_view line) {
    return !line.empty() && line[0] == '>' && parsed.kind == LineKind::Quote && parsed.quote.depth > 0 &&
           parsed.align == 0 && parsed.role == LineRole::NoRole();
}

bool reparse_list_items(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                        const ParseOptions& options, const ChangedLines& edit, Spliced& out) {
    // How far the walks look for the items around the change: lines with content count, blank
    // ones (cheap to parse, and Enter pressed on empty items leaves runs of them) only against
    // the second, larger bound.
    constexpr std::size_t kReach = 256;
    constexpr std::size_t kBlankReach = 1 << 16;
    const std::size_t old_count = old_text.len_lines(), new_count = new_text.len_lines();
    // Text typed at a line's start reads as a change of that line ("x\n" typed before it and
    // "\nx" typed after the line above look alike): unchanged lines at the range's end are
    // taken back out, so the walk below starts at the first line really below the edit.
    ChangedLines changed = edit;
    while (changed.old_end > changed.start && changed.new_end > changed.start + 1 &&
           rope_line(old_text, changed.old_end - 1) == rope_line(new_text, changed.new_end - 1)) {
        --changed.old_end;
        --changed.new_end;
    }
    // The changed lines must keep the note free of lines that reach others.
    if (!can_reparse_partially(line_bytes(new_text, changed.start, changed.new_end))) return false;

    // First line: an unchanged top-level item above the change.
    LineReader old_lines(old_text);
    std::optional<std::size_t> first;
    std::size_t filled = 0;
    for (std::size_t l = changed.start; l > 0 && filled < kReach && changed.start - l < kBlankReach; --l) {
        const std::string_view line = old_lines.line(l - 1);
        if (is_list_restart(lines[l - 1], line)) {
            first = l - 1;
            break;
        }
        if (!is_blank_line(line)) ++filled;
    }
    // An inline tag left open in a table cell above styles the items in the window.
    if (!first || !context_is_settled(old_text, lines, *first)) return false;
    // Last line: the first unchanged top-level item below the change, or the note's end.
    std::size_t stop = new_count;  // in the new text
    std::size_t old_stop = old_count;
    filled = 0;
    bool reached = false;
    for (std::size_t l = changed.new_end; l < new_count; ++l) {
        if (filled >= kReach || l - changed.new_end >= kBlankReach) {
            reached = true;
            break;
        }
        const std::size_t old_l = l - changed.new_end + changed.old_end;
        const std::string_view line = old_lines.line(old_l);
        if (is_list_restart(lines[old_l], line) || is_quote_start(lines[old_l], line)) {
            stop = l;
            old_stop = old_l;
            break;
        }
        if (!is_blank_line(line)) ++filled;
    }
    if (reached) return false;
    // A quote at the line's start ends the list and opens a block of its own when no quote is
    // open on the line above it (checked on the records below). Only a tag left open (in a
    // table) would reach past it, so the windows may hold none.
    const bool quote_stop = stop < new_count && !is_list_restart(lines[old_stop], old_lines.line(old_stop));
    if (quote_stop && (lines[old_stop - 1].quote.depth != 0 ||
                       line_bytes(old_text, *first, old_stop).find('<') != std::string::npos ||
                       line_bytes(new_text, *first, stop).find('<') != std::string::npos))
        return false;

    // Neither window may hold fence, colon, "$$" or front-matter lines: they pair with lines
    // outside it.
    if (has_block_pair_line(line_bytes(old_text, *first, old_stop))) return false;
    std::string window = line_bytes(new_text, *first, std::min(stop + 1, new_count));
    if (has_block_pair_line(window)) return false;
    // The window parses on its own when its first line stays an item and the item below it
    // parses as before; both are checked on the window's own records.
    auto parsed = parse_markdown(window, options);
    const std::size_t n = stop - *first;
    if (parsed.size() < n + (stop < new_count ? 1 : 0)) return false;
    if (parsed[0] != lines[*first]) return false;
    if (stop < new_count && parsed[n] != lines[old_stop]) return false;
    if (quote_stop && parsed[n - 1].quote.depth != 0) return false;
    parsed.resize(n);
    splice(out, lines, *first, old_stop, std::move(parsed));
    return true;
}

// A blank line or a closing fence at the line's start, outside quotes and alignment blocks:
// no block above it goes on below it when the next line starts one of its own.
bool ends_blocks(const ParsedLine& record, std::string_view line) {
    if (record.quote.depth != 0 || record.align != 0) return false;
    if (is_blank_line(line)) return record.kind == LineKind::Plain && record.role == LineRole::NoRole();
    return record.role.code == RoleCode::FenceClose && (line.starts_with("```") || line.starts_with("~~~"));
}

// A line that, below a blank line or a closing fence, starts a block that nothing above goes
// on into: text at the line's start that is no list item (which could continue a list above)
// and no front-matter, colon-block or math marker.
bool starts_own_block(std::string_view line) {
    line = without_break(line);
    if (line.empty()) return false;
    const char c = line[0];
    if (c == ' ' || c == '\t' || c == '-' || c == '*' || c == '+' || c == ':' || c == '$' || c == '.') return false;
    if (is_ascii_digit(c)) {
        std::size_t j = 0;
        while (j < line.size() && is_ascii_digit(line[j])) ++j;
        if (j < line.size() && (line[j] == '.' || line[j] == ')')) return false;
    }
    return true;
}

// Lines that pair with lines outside a window or style the blocks after them: colon blocks,
// "$$" math, inline tags; and the front-matter markers when `markers` (a "---" on the note's
// first line that nothing closes yet would be closed by one).
bool holds_outside_reach(std::string_view text, bool markers) {
    if (text.find('<') != std::string_view::npos || text.find(":::") != std::string_view::npos ||
        text.find("$$") != std::string_view::npos)
        return true;
    if (!markers) return false;
    for (const markdown::LineRange& r : markdown::split_lines(text)) {
        const std::string_view trimmed = trim_white_end(text.substr(r.start, r.end - r.start));
        if (trimmed == "---" || trimmed == "...") return true;
    }
    return false;
}

bool reparse_block_window(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                          const ParseOptions& options, const ChangedLines& changed, Spliced& out) {
    // Lines walked up to the window's first line, and the most the window may reach below the
    // change; past them the whole parse is the cheaper answer.
    constexpr std::size_t kReachUp = 512;
    constexpr std::size_t kReachDown = 4096;
    const std::size_t old_count = old_text.len_lines(), new_count = new_text.len_lines();
    if (changed.start >= old_count || changed.start >= new_count) return false;
    if (!can_reparse_partially(line_bytes(new_text, changed.start, changed.new_end))) return false;
    LineReader old_lines(old_text), new_lines(new_text);

    // The front matter before the edit: lines [0, matter_end), or an opening "---" nothing closes.
    std::size_t matter_end = 0;
    while (matter_end < old_count && lines[matter_end].kind == LineKind::FrontMatterLine) ++matter_end;
    const bool unclosed_marker = matter_end == 0 && trim_white_end(old_lines.line(0)) == "---";

    // First line: the note's start, or a line that starts a block of its own (before and after
    // the edit) below a blank line, a closing fence or the front matter.
    std::optional<std::size_t> first;
    for (std::size_t l = changed.start;; --l) {
        if (l == 0) {
            first = 0;
            break;
        }
        if (changed.start - l > kReachUp) return false;
        const ParsedLine& above = lines[l - 1];
        const bool boundary = (l == matter_end && matter_end > 0) || ends_blocks(above, old_lines.line(l - 1));
        if (boundary && starts_own_block(new_lines.line(l)) &&
            (l < changed.start || starts_own_block(old_lines.line(l)))) {
            first = l;
            break;
        }
    }
    if (*first > 0) {
        if (!context_is_settled(old_text, lines, *first)) return false;
        // A math block left open above may go on past blank lines.
        std::size_t l = *first;
        while (l > 0 && is_blank_line(old_lines.line(l - 1))) --l;
        if (l > 0 && lines[l - 1].role.code == RoleCode::DisplayMath) return false;
    }

    // Last line: the first one at or below the change's end where both parses end their blocks
    // and the next line starts its own and reads as before. Windows grow until one holds it.
    for (std::size_t span = 64;; span *= 4) {
        const std::size_t parse_end = std::min(new_count, changed.new_end + span);
        const std::string window = line_bytes(new_text, *first, parse_end);
        auto parsed = parse_markdown(window, options);
        if (parsed.size() < parse_end - *first) return false;
        // A "---" on the first line opens front matter only with a closing line; one the window
        // does not hold may come further down.
        if (*first == 0 && trim_white_end(new_lines.line(0)) == "---" &&
            parsed[0].kind != LineKind::FrontMatterLine && parse_end < new_count)
            return false;
        std::optional<std::size_t> stop;
        for (std::size_t b = changed.new_end; b <= parse_end; ++b) {
            const std::size_t old_b = b - changed.new_end + changed.old_end;
            if (old_b > old_count) return false;
            if (b == new_count) {
                if (old_b == old_count) stop = b;
                break;
            }
            if (b == parse_end || old_b == old_count) break;
            const ParsedLine& new_last = parsed[b - 1 - *first];
            const ParsedLine& old_last = lines[old_b - 1];
            const bool matter = *first == 0 && new_last.kind == LineKind::FrontMatterLine &&
                                old_last.kind == LineKind::FrontMatterLine &&
                                parsed[b - *first].kind != LineKind::FrontMatterLine &&
                                lines[old_b].kind != LineKind::FrontMatterLine;
            const bool ends = matter || (ends_blocks(new_last, new_lines.line(b - 1)) &&
                                         ends_blocks(old_last, old_lines.line(old_b - 1)) &&
                                         starts_own_block(new_lines.line(b)));
            if (ends && parsed[b - *first] == lines[old_b]) {
                stop = b;
                break;
            }
        }
        if (!stop) {
            if (parse_end == new_count || span >= kReachDown) return false;
            continue;
        }
        const std::size_t old_stop = *stop - changed.new_end + changed.old_end;
        const bool markers = *first > 0 && unclosed_marker;
        if (holds_outside_reach(line_bytes(old_text, *first, old_stop), markers) ||
            holds_outside_reach(line_bytes(new_text, *first, *stop), markers))
            return false;
        for (std::size_t l = *first; l < old_stop; ++l)
            if (lines[l].align != 0) return false;
        parsed.resize(*stop - *first);
        splice(out, lines, *first, old_stop, std::move(parsed));
        return true;
    }
}

}  // namespace

}  // namespace tavrik
