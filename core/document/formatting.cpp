#include "core/document/formatting.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/document/inline_marks.h"
#include "core/document/replacement.h"
#include "shared/utf8.h"
#include "core/markdown/html_tags.h"
#include "core/markdown/style_tags.h"

namespace tavrik {

namespace {

bool is_word_char(char32_t c) {
    return c == U'_' || c == U'\'' || is_letter_or_digit_char(c);
}

bool is_marker_char(char32_t c) {
    return c == U'*' || c == U'_' || c == U'~' || c == U'=' || c == U'`';
}

// The most bytes of a line the formatting state looks at around a selection, so that moving
// the caret in a huge line doesn't parse all of it. A span reaching past them isn't seen.
constexpr std::size_t kMarkerWindowBytes = 64 * 1024;

// The segment cut to the window around its selection, on character boundaries; the segment
// itself when it is short or the selection is wider than the window.
FormatSegment marker_window(const FormatSegment& seg) {
    if (seg.text.size() <= kMarkerWindowBytes) return seg;
    const std::size_t count = utf8_char_count(seg.text);
    const std::size_t start = std::min<std::size_t>(seg.start, count);
    const std::size_t end = std::clamp<std::size_t>(seg.end, start, count);
    const std::size_t a = utf8_byte_of_char(seg.text, start);
    const std::size_t b = a + utf8_byte_of_char(std::string_view(seg.text).substr(a), end - start);
    if (b - a > kMarkerWindowBytes / 2) return seg;
    std::size_t from = a > kMarkerWindowBytes / 4 ? a - kMarkerWindowBytes / 4 : 0;
    std::size_t to = std::min(seg.text.size(), from + kMarkerWindowBytes);
    while (from > 0 && is_utf8_continuation(seg.text[from])) --from;
    while (to < seg.text.size() && is_utf8_continuation(seg.text[to])) ++to;
    const std::uint64_t skipped = utf8_char_count(std::string_view(seg.text).substr(0, from));
    return FormatSegment{seg.text.substr(from, to - from), seg.line_start + skipped, start - skipped, end - skipped};
}

std::u32string_view slice(const std::u32string& s, std::size_t from, std::size_t to) {
    return std::u32string_view(s).substr(from, to - from);
}

std::optional<MarkerEdit> add_marker(const FormatSegment& seg, std::string_view marker) {
    if (marks::enclosing_mark(seg, marker)) return std::nullopt;
    std::u32string c = to_u32(seg.text);
    std::size_t k = utf8_char_count(marker);
    std::size_t a = seg.start, b = seg.end;
    bool widened_cursor = false;
    std::size_t p = a;
    if (a == b) {
        std::size_t before = 0, after = 0;
        while (before < p && is_word_char(c[p - 1 - before])) ++before;
        while (p + after < c.size() && is_word_char(c[p + after])) ++after;
        if (before == 0 || after == 0) {
            std::string both = std::string(marker) + std::string(marker);
            return MarkerEdit{both, seg.line_start + p, seg.line_start + p, k, k};
        }
        a = p - before;
        b = p + after;
        widened_cursor = true;
    }
    std::vector<marks::InlineMark> kept;
    for (const auto& m : marks::find_marks(seg.text, marker)) {
        if (m.open_start < b && m.close_end > a) kept.push_back(m);
    }
    for (const auto& m : kept) {
        a = std::min<std::size_t>(a, m.open_start);
        b = std::max<std::size_t>(b, m.close_end);
    }
    auto in_marker = [&](std::size_t i) {
        return std::any_of(kept.begin(), kept.end(), [&](const marks::InlineMark& m) {
            return (m.open_start <= i && i < m.open_end) || (m.close_start <= i && i < m.close_end);
        });
    };
    std::u32string inner;
    std::size_t kept_before_p = 0;
    for (std::size_t i = a; i < b; ++i) {
        if (in_marker(i)) continue;
        inner += c[i];
        if (i < p) ++kept_before_p;
    }
    std::string text = std::string(marker) + to_utf8(inner) + std::string(marker);
    MarkerEdit e{text, seg.line_start + a, seg.line_start + b, k, k + inner.size()};
    if (widened_cursor) e.caret_start = e.caret_end = k + kept_before_p;
    return e;
}

std::optional<MarkerEdit> remove_marker(const FormatSegment& seg, std::string_view marker) {
    std::u32string c = to_u32(seg.text);
    std::size_t k = utf8_char_count(marker);
    std::size_t a = seg.start, b = seg.end;
    if (marks::is_empty_marker_pair(seg, marker)) {
        std::size_t d = k;
        if (marker == "*" || marker == "**") {
            std::size_t stars = 0;
            while (stars < a && c[a - 1 - stars] == U'*') ++stars;
            d = std::min(d, stars);
        }
        return MarkerEdit{"", seg.line_start + a - d, seg.line_start + a + d, 0, 0};
    }
    auto m = marks::enclosing_mark(seg, marker);
    if (!m) return std::nullopt;
    std::u32string open(slice(c, m->open_start, m->open_end));
    std::u32string close(slice(c, m->close_start, m->close_end));
    std::u32string content(slice(c, m->open_end, m->close_start));
    std::uint64_t from = seg.line_start + m->open_start, to = seg.line_start + m->close_end;
    if (a == b) {
        std::uint64_t at = a - m->open_end;
        return MarkerEdit{to_utf8(content), from, to, at, at};
    }
    std::size_t s = std::max<std::size_t>(m->open_end, a);
    std::size_t e = std::min<std::size_t>(m->close_start, b);
    auto all_markers = [&](std::size_t x, std::size_t y) {
        for (std::size_t i = x; i < y; ++i)
            if (!is_marker_char(c[i])) return false;
        return true;
    };
    if (all_markers(m->open_end, s) && all_markers(e, m->close_start)) {
        std::uint64_t cs = s - m->open_end;
        return MarkerEdit{to_utf8(content), from, to, cs, cs + (e - s)};
    }
    std::u32string pre(slice(c, m->open_end, s)), mid(slice(c, s, e)),
        post(slice(c, e, m->close_start));
    std::size_t pre_trim = pre.size();
    while (pre_trim > 0 && is_white_space_char(pre[pre_trim - 1])) --pre_trim;
    std::size_t post_lead = 0;
    while (post_lead < post.size() && is_white_space_char(post[post_lead])) ++post_lead;
    std::u32string out;
    if (pre_trim > 0) out += open + pre.substr(0, pre_trim) + close;
    out += pre.substr(pre_trim);
    std::uint64_t cs = out.size();
    out += mid;
    std::uint64_t ce = out.size();
    out += post.substr(0, post_lead);
    if (post_lead < post.size()) out += open + post.substr(post_lead) + close;
    return MarkerEdit{to_utf8(out), from, to, cs, ce};
}

// A lone "****" reads as a thematic break, which takes no formatting; a cursor in such an
// empty pair still counts, so a toggle can always take back what it inserted.
std::vector<FormatSegment> selection_segments(const Rope& rope, const ParsedLines& parse,
                                              const Selection& s, std::string_view marker) {
    auto segments = format_segments(rope, parse, s.anchor, s.head);
    if (segments.empty() && s.is_empty()) {
        auto plain = format_segments(rope, {}, s.anchor, s.head);
        if (!plain.empty() && marks::is_empty_marker_pair(plain.front(), marker)) return plain;
    }
    return segments;
}

}  // namespace

std::optional<MarkerEdit> marker_edit(const FormatSegment& segment, std::string_view marker,
                                      bool adding) {
    return adding ? add_marker(segment, marker) : remove_marker(segment, marker);
}

void Document::toggle_marker(std::string_view marker) {
    auto parse = parsed();
    std::vector<TextChange> changes;
    std::vector<std::optional<Selection>> planned(selections_.size());
    std::ptrdiff_t delta = 0;
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        const Selection& sel = selections_[i];
        auto segments = selection_segments(rope_, *parse, sel, marker);
        if (segments.empty()) continue;
        bool adding = std::any_of(segments.begin(), segments.end(), [&](const FormatSegment& s) {
            return !marks::is_formatted(s, marker);
        });
        std::vector<MarkerEdit> edits;
        for (const auto& s : segments) {
            if (auto e = marker_edit(s, marker, adding)) edits.push_back(std::move(*e));
        }
        std::stable_sort(edits.begin(), edits.end(),
                         [](const MarkerEdit& x, const MarkerEdit& y) { return x.from < y.from; });
        if (edits.empty()) continue;
        std::string combined;
        std::uint64_t pos = edits.front().from;
        std::uint64_t anchor_off = 0, head_off = 0;
        bool overlap = false;
        for (std::size_t j = 0; j < edits.size(); ++j) {
            const MarkerEdit& e = edits[j];
            if (e.from < pos) {
                overlap = true;
                break;
            }
            combined += rope_.slice(CharIdx(pos), CharIdx(e.from));
            std::uint64_t so_far = utf8_char_count(combined);
            if (j == 0) anchor_off = e.caret_start + so_far;
            if (j + 1 == edits.size()) head_off = e.caret_end + so_far;
            combined += e.text;
            pos = e.to;
        }
        if (overlap) continue;
        CharIdx from(edits.front().from), to(edits.back().to);
        if (!changes.empty() && from < changes.back().to) continue;
        if (edits.size() > 1 && anchor_off > head_off) std::swap(anchor_off, head_off);
        auto at = [&](std::uint64_t off) {
            return CharIdx(
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from.value) + delta) + off);
        };
        planned[i] = Selection{at(anchor_off), at(head_off), std::nullopt};
        TextChange change{std::move(combined), from, to};
        delta += change_shift(change);
        changes.push_back(std::move(change));
    }
    commit_planned(*this, std::move(changes), planned, StepKind::other);
}

namespace {

constexpr std::string_view kCachedMarkers[] = {"*", "_", "**", "~~", "==", "`"};

}  // namespace

bool Document::marker_active(std::string_view marker) const {
    auto known = std::find(std::begin(kCachedMarkers), std::end(kCachedMarkers), marker);
    if (known == std::end(kCachedMarkers)) return compute_marker_active(marker);
    MarkerCache& cache = marker_cache_;
    cache.borrowed = true;
    bool valid = cache.counter == change_counter_ &&
                 cache.selections.size() == selections_.size() &&
                 std::equal(selections_.begin(), selections_.end(), cache.selections.begin(),
                            [](const Selection& x, const Selection& y) {
                                return x.same_range(y) && x.goal_x == y.goal_x;
                            });
    if (valid) {
        for (const auto& [m, flag] : cache.entries) {
            if (m == *known) {
                cache.borrowed = false;
                return flag;
            }
        }
    } else {
        cache.selections = selections_;
        cache.counter = change_counter_;
        cache.entries.clear();
    }
    cache.borrowed = false;
    bool answer = compute_marker_active(marker);
    cache.entries.emplace_back(*known, answer);
    return answer;
}

bool Document::compute_marker_active(std::string_view marker) const {
    // The parse is taken for single-line selections too, so a line that takes no formatting
    // (a code line) never shows a marker its command would not remove. It is cached per text.
    std::shared_ptr<const ParsedLines> parse = parsed();
    if (selections_.empty()) return false;
    for (const auto& s : selections_) {
        auto segments = selection_segments(rope_, *parse, s, marker);
        if (segments.empty()) return false;
        for (const auto& seg : segments) {
            if (!marks::is_formatted(marker_window(seg), marker)) return false;
        }
    }
    return true;
}

std::optional<std::string> Document::color_at_cursor() const {
    const Selection& sel = primary_selection();
    CharIdx f = sel.start(), t = sel.end();
    LineIdx line = rope_.char_to_line(f);
    CharIdx ls = line_start(line);
    std::string text = rope_.line(line);
    auto pairs = find_style_tags(text);
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (f >= ls + chars_in_bytes(text, it->open.end) &&
            t <= ls + chars_in_bytes(text, it->close.start)) {
            auto tag = read_style_tag(
                std::string_view(text).substr(it->open.start, it->open.end - it->open.start));
            if (!tag) return std::nullopt;
            return tag->style.color;
        }
    }
    return std::nullopt;
}

}  // namespace tavrik
