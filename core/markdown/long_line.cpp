#include "core/markdown/long_line.h"

#include <algorithm>
#include <array>

#include "core/markdown/parse.h"
#include "core/markdown/partial.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

// How far from the edit the window's ends are looked for, and the least text kept between
// the edit and either end (the bytes whose flanking an edit can change).
constexpr std::size_t kReach = 4096;
constexpr std::size_t kGap = 32;
// A line next to the long one is looked at only while it may still be blank.
constexpr std::size_t kNeighbourBytes = 256;

enum : std::uint8_t { kInert = 0, kPairs = 1, kDoubled = 2, kNeverDoubled = 3, kNever = 4 };

// Bytes that open or close something another byte of the line may pair with: delimiters,
// brackets and backtick runs, and "=" doubled ("==" highlights). Never settled: "<" and ">"
// (tags and autolinks), line breaks, and "%%" (comments pair every "%%" of the line in turn,
// those in code and addresses too).
constexpr std::array<std::uint8_t, 256> kKinds = [] {
    std::array<std::uint8_t, 256> k{};
    for (unsigned char c : std::string_view("`*_~[]$")) k[c] = kPairs;
    k['='] = kDoubled;
    k['%'] = kNeverDoubled;
    for (unsigned char c : std::string_view("<>\r\n")) k[c] = kNever;
    return k;
}();

// Bits of a byte that is part of a construct (its syntax) or inside one that keeps its bytes
// to itself (code and formulas).
constexpr StyleMask kSettledBits = SYNTAX | CODE | MATH;

StyleMask mask_at(const std::vector<StyleRun>& runs, std::size_t at) {
    auto it = std::upper_bound(runs.begin(), runs.end(), at,
                               [](std::size_t x, const StyleRun& r) { return x < r.end; });
    return it != runs.end() && it->start <= at ? it->mask : 0;
}

bool is_plain_paragraph(const ParsedLine& l) {
    return l.kind == LineKind::Plain && l.level == 0 && l.role == LineRole::NoRole() && l.quote == QuoteInfo{} &&
           l.align == 0;
}

std::string bytes_of(const Rope& rope, std::size_t from, std::size_t to) {
    return rope.slice(rope.byte_to_char(ByteIdx(from)), rope.byte_to_char(ByteIdx(to)));
}

// The line's bytes without its break, and where they start.
struct LineSpan {
    std::size_t start = 0, length = 0;
};

LineSpan span_of(const Rope& rope, std::size_t line) {
    const std::size_t start = rope.line_to_byte(LineIdx(line)).value;
    std::size_t end = line + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(line + 1)).value : rope.len_bytes().value;
    auto last_is = [&](char32_t c) {
        return end > start && rope.char_at(rope.byte_to_char(ByteIdx(end)) - 1) == c;
    };
    if (last_is('\n')) {
        --end;
        if (last_is('\r')) --end;
    }
    return {start, end - start};
}

bool neighbour_is_blank(const Rope& rope, std::size_t line) {
    if (line >= rope.len_lines()) return true;
    const LineSpan s = span_of(rope, line);
    if (s.length > kNeighbourBytes) return false;
    for (char c : bytes_of(rope, s.start, s.start + s.length))
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Links, marks and formulas of a record, as the byte ranges they cover.
std::vector<std::pair<std::size_t, std::size_t>> covered_ranges(const ParsedLine& l, std::size_t lo, std::size_t hi) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    auto add = [&](std::size_t s, std::size_t e) {
        if (e > lo && s < hi) out.emplace_back(s, e);
    };
    for (const LineLink& k : l.links) add(k.start, k.end);
    for (const InlineMark& m : l.inline_marks) add(m.start, m.end);
    for (const MathSpan& m : l.math_spans) add(m.start, m.end);
    return out;
}

// Replaces v[first, last) by `with` with one move of the tail.
template <class T>
void replace_range(std::vector<T>& v, std::size_t first, std::size_t last, std::vector<T>&& with) {
    const std::size_t had = last - first, now = with.size();
    if (now > had) v.insert(v.begin() + static_cast<long>(last), now - had, T{});
    else if (had > now) v.erase(v.begin() + static_cast<long>(first + now), v.begin() + static_cast<long>(last));
    std::move(with.begin(), with.end(), v.begin() + static_cast<long>(first));
}

// Moves an item's byte offsets by `by` (negative moves wrap back).
void shift_window_item(LineLink& x, std::size_t by) { x.start += by, x.end += by; }
void shift_window_item(InlineMark& x, std::size_t by) {
    x.start += by, x.end += by, x.inner_start += by, x.inner_end += by;
}
void shift_window_item(MathSpan& x, std::size_t by) {
    x.start += by, x.end += by, x.content_start += by, x.content_end += by;
}

// The record's items outside the old window kept (those after it moved), the window's own in between.
template <class T>
std::vector<T> splice_items(const std::vector<T>& old, const std::vector<T>& window, std::size_t a,
                            std::size_t old_b, std::size_t new_b) {
    std::vector<T> out;
    for (const T& x : old)
        if (x.end <= a && x.start < a) out.push_back(x);
    for (T x : window) {
        shift_window_item(x, a);
        out.push_back(std::move(x));
    }
    for (T x : old) {
        if (x.start < old_b) continue;
        shift_window_item(x, new_b - old_b);
        out.push_back(std::move(x));
    }
    return out;
}

}  // namespace

bool line_is_settled(std::string_view text, const ParsedLine& parsed) {
    const std::vector<StyleRun>& runs = parsed.runs;
    std::size_t r = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t kind = kKinds[static_cast<unsigned char>(text[i])];
        if (kind == kInert) continue;
        if (kind == kNever) return false;
        if (kind == kDoubled || kind == kNeverDoubled) {
            const bool doubled = (i + 1 < text.size() && text[i + 1] == text[i]) || (i > 0 && text[i - 1] == text[i]);
            if (!doubled) continue;
            if (kind == kNeverDoubled) return false;
        }
        while (r < runs.size() && runs[r].end <= i) ++r;
        const StyleMask mask = r < runs.size() && runs[r].start <= i ? runs[r].mask : 0;
        if (!(mask & kSettledBits)) return false;
    }
    return true;
}

bool reparse_long_line(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                       const ParseOptions& options, LongLineMemo& memo) {
    memo.taken = false;
    memo.parsed_bytes = memo.scanned_bytes = 0;
    // Plugin rules may match across any stretch of a line.
    if (!options.syntax_rules.empty()) return false;
    if (lines.size() != old_text.len_lines() || new_text.len_lines() != old_text.len_lines()) return false;
    const auto edit = changed_byte_range(old_text, new_text);
    if (!edit) return false;
    const std::size_t line = old_text.byte_to_line(ByteIdx(edit->start)).value;
    if (line >= lines.size()) return false;
    const LineSpan old_span = span_of(old_text, line), new_span = span_of(new_text, line);
    if (old_span.length < kLongLineBytes || old_span.start != new_span.start) return false;
    if (edit->old_end > old_span.start + old_span.length || edit->new_end > new_span.start + new_span.length)
        return false;
    ParsedLine& record = lines[line];
    if (!is_plain_paragraph(record)) return false;
    // A paragraph of this line alone: the lines around it (as they are now) are blank or absent,
    // or the front matter ends right above it.
    const bool starts_body = line > 0 && lines[line - 1].kind == LineKind::FrontMatterLine;
    if ((line > 0 && !starts_body && !neighbour_is_blank(new_text, line - 1)) || !neighbour_is_blank(new_text, line + 1))
        return false;

    if (!memo.known || memo.line != line) {
        const std::string text = bytes_of(old_text, old_span.start, old_span.start + old_span.length);
        memo.scanned_bytes = text.size();
        memo.known = true;
        memo.line = line;
        memo.settled = line_is_settled(text, record);
    }
    if (!memo.settled) return false;

    // The old bytes around the edit, from a character boundary.
    const std::size_t e0 = edit->start - old_span.start, e1 = edit->old_end - old_span.start;
    const std::size_t f1 = edit->new_end - new_span.start;
    const std::size_t n = old_span.length;
    const CharIdx lo_char = old_text.byte_to_char(ByteIdx(old_span.start + (e0 > kReach ? e0 - kReach : 0)));
    const CharIdx hi_char = old_text.byte_to_char(ByteIdx(old_span.start + std::min(n, e1 + kReach)));
    const std::size_t lo = old_text.char_to_byte(lo_char).value - old_span.start;
    const std::size_t hi = old_text.char_to_byte(hi_char).value - old_span.start;
    const std::string around = old_text.slice(lo_char, hi_char);
    auto at = [&](std::size_t i) { return around[i - lo]; };
    const auto covered = covered_ranges(record, lo, hi);
    // A cut between a space and an ASCII letter, both unstyled, inside no link, mark or formula.
    auto is_cut = [&](std::size_t space, std::size_t letter) {
        if (at(space) != ' ' || !is_ascii_alpha(at(letter))) return false;
        if (mask_at(record.runs, space) != 0 || mask_at(record.runs, letter) != 0) return false;
        const std::size_t i = std::max(space, letter);
        return std::none_of(covered.begin(), covered.end(), [&](const auto& c) { return c.first < i && i < c.second; });
    };
    // The window starts at a letter after a space, and ends at the space after a letter.
    std::optional<std::size_t> a, b;
    for (std::size_t i = e0 >= kGap ? e0 - kGap : 0; i > lo && !a; --i)
        if (is_cut(i - 1, i)) a = i;
    if (!a && lo == 0) a = 0;
    for (std::size_t i = std::max<std::size_t>(e1 + kGap, lo + 1); i < hi && !b; ++i)
        if (is_cut(i, i - 1)) b = i;
    if (!b && hi == n) b = n;
    if (!a || !b) return false;

    const std::size_t new_b = *b - e1 + f1;
    std::string window = bytes_of(new_text, new_span.start + *a, new_span.start + new_b);
    if (window.find(":::") != std::string::npos) return false;
    // At the line's start the window decides the line's block, and must keep it a simple line
    // that can reach no other (what the caller's partial flag holds of every line).
    if (*a == 0 && (!is_simple_line(window, false) || !can_reparse_partially(window))) return false;
    memo.parsed_bytes = window.size();
    std::vector<ParsedLine> parsed = parse_markdown(window, options);
    if (parsed.size() != 1) return false;
    const ParsedLine& got = parsed[0];
    if (!is_plain_paragraph(got) || !line_is_settled(window, got)) return false;
    if (*a > 0 && mask_at(got.runs, 0) != 0) return false;
    if (*b < n && (window.empty() || mask_at(got.runs, window.size() - 1) != 0)) return false;

    // Runs: the old ones before the window and after it (moved), the window's between, merged
    // where they meet.
    std::vector<StyleRun>& runs = record.runs;
    const auto first_after = [&](std::size_t x) {
        return static_cast<std::size_t>(
            std::upper_bound(runs.begin(), runs.end(), x, [](std::size_t v, const StyleRun& r) { return v < r.end; }) -
            runs.begin());
    };
    const std::size_t ia = first_after(*a);  // the run holding a, or the first after it
    const std::size_t jb = *b < n ? first_after(*b) : runs.size();
    std::vector<StyleRun> middle;
    if (ia < runs.size() && runs[ia].start < *a) append_run(middle, runs[ia].start, *a, runs[ia].mask);
    for (const StyleRun& r : got.runs) append_run(middle, r.start + *a, r.end + *a, r.mask);
    const std::size_t last = jb < runs.size() ? jb + 1 : runs.size();
    if (jb < runs.size()) append_run(middle, new_b, runs[jb].end - *b + new_b, runs[jb].mask);
    const std::size_t kept_after = runs.size() - last;
    replace_range(runs, ia, last, std::move(middle));
    for (std::size_t i = runs.size() - kept_after; i < runs.size(); ++i) {
        runs[i].start = runs[i].start - *b + new_b;
        runs[i].end = runs[i].end - *b + new_b;
    }

    const std::size_t from = *a, to = *b;
    record.links = splice_items(record.links, got.links, from, to, new_b);
    record.inline_marks = splice_items(record.inline_marks, got.inline_marks, from, to, new_b);
    record.math_spans = splice_items(record.math_spans, got.math_spans, from, to, new_b);

    memo.taken = true;
    memo.from = from;
    memo.old_to = to;
    memo.new_to = new_b;
    memo.old_window = around.substr(from - lo, to - from);
    memo.new_window = std::move(window);
    return true;
}

}  // namespace tavrik
