#include "core/markdown/parse_state.h"

#include <algorithm>

namespace tavrik {

ParseState::ParseState(std::string_view t, const ParseOptions& o) { reset(t, o); }

void ParseState::reset(std::string_view t, const ParseOptions& o) {
    text = t;
    options = &o;
    markdown::split_lines_into(t, lines);
    const std::size_t n = lines.size();
    mask.assign(t.size(), 0);
    marked.assign(t.size(), 0);
    protected_bytes.assign(t.size(), 0);
    kind.assign(n, LineKind::Plain);
    level.assign(n, 0);
    role.assign(n, LineRole::NoRole());
    quote.assign(n, QuoteInfo{});
    align.assign(n, 0);
    lazy_columns.assign(n, 0);
    list_depth.assign(n, 0);
    item_column.assign(n, 0);
    item_above.assign(n, 0);
    links.clear();
    tags_only = false;
    for (auto& marks : inline_marks) marks.clear();
    for (auto& spans : math_spans) spans.clear();
    inline_marks.resize(n);
    math_spans.resize(n);
    html_blocks.clear();
}

std::size_t ParseState::last_line_of(std::size_t s, std::size_t e) const {
    std::size_t last = line_of(std::max(e, s + 1) - 1);
    return std::max(last, line_of(s));
}

void ParseState::protect(std::size_t start, std::size_t end) {
    end = std::min(end, protected_bytes.size());
    if (start < end) std::fill(protected_bytes.begin() + start, protected_bytes.begin() + end, 1);
}

void add_style(ParseState& state, std::size_t start, std::size_t end, StyleMask bits) {
    end = std::min(end, state.mask.size());
    if (start >= end) return;
    // Through local pointers: a byte store through the vector would make the compiler reload
    // both vectors' data on every byte.
    StyleMask* mask = state.mask.data();
    for (std::size_t i = start; i < end; ++i) mask[i] |= bits;
    std::fill(state.marked.data() + start, state.marked.data() + end, std::uint8_t{1});
}

void apply_line_runs(ParseState& state, std::size_t line, const std::vector<StyleRun>& runs) {
    const LineRange& r = state.lines[line];
    for (const StyleRun& run : runs) {
        add_style(state, r.start + run.start, std::min(r.start + run.end, r.end), run.mask);
    }
    state.protect(r.start, r.end);
}

}  // namespace tavrik
