#include "editor/queries/text_utils.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/unicode_text.h"
#include "core/text/grapheme.h"

namespace tavrik {

namespace {

CharIdx char_of(std::string_view line, CharIdx start, std::size_t byte) {
    return start + chars_in_bytes(line, byte);
}

}  // namespace

std::vector<CharSpan> document_hidden_tag_ranges(std::string_view line, CharIdx line_start,
                                                 std::span<const StyleTagPair> pairs) {
    std::vector<CharSpan> out;
    out.reserve(pairs.size() * 2);
    for (const StyleTagPair& p : pairs) {
        out.emplace_back(char_of(line, line_start, p.open.start), char_of(line, line_start, p.open.end));
        out.emplace_back(char_of(line, line_start, p.close.start), char_of(line, line_start, p.close.end));
    }
    return out;
}

std::optional<StyleTagPair> empty_style_pair_at(std::span<const StyleTagPair>& remaining,
                                                std::string_view line, CharIdx line_start, CharIdx at) {
    while (!remaining.empty()) {
        const StyleTagPair p = remaining.front();
        remaining = remaining.subspan(1);
        if (p.open.end == p.close.start && char_of(line, line_start, p.open.end) == at) return p;
    }
    return std::nullopt;
}

std::vector<ParsedLine> code_parsed_lines(const Rope& rope, LineIdx first, LineIdx end) {
    std::vector<ParsedLine> out;
    for (LineIdx l = first; l < end; ++l) {
        ParsedLine p;
        p.runs.push_back({0, line_text(rope, l).size(), CODE});
        p.kind = LineKind::Code;
        p.level = 0;
        p.role = LineRole::of(RoleCode::FenceBody);
        p.quote = QuoteInfo{};  // not foldable, no callouts, depth 0
        p.align = 0;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> row_cell_texts(std::string_view line, const std::vector<CellSpan>& cells) {
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (const CellSpan& c : cells)
        out.emplace_back(line.substr(c.content_start, c.content_end - c.content_start));
    return out;
}

std::vector<CharRange> hidden_tag_ranges(std::string_view text) {
    std::vector<CharRange> out;
    auto chars_before = [&](std::size_t byte) { return chars_in_bytes(text, byte); };
    for (const StyleTagPair& pair : find_style_tags(text)) {
        out.emplace_back(chars_before(pair.open.start), chars_before(pair.open.end));
        out.emplace_back(chars_before(pair.close.start), chars_before(pair.close.end));
    }
    return out;
}

std::size_t step_over_hidden(std::string_view text, const std::vector<CharRange>& ranges,
                             std::size_t caret, bool forward) {
    const std::u32string chars = to_u32(text);
    auto next_boundary = [](const std::vector<bool>& starts, std::size_t from, bool fwd) {
        const std::size_t n = starts.size() - 1;
        if (fwd) {
            for (std::size_t i = from + 1; i <= n; ++i)
                if (starts[i]) return i;
            return n;
        }
        for (std::size_t i = from; i-- > 0;)
            if (starts[i]) return i;
        return std::size_t{0};
    };
    if (ranges.empty()) {
        const std::size_t at = std::min(caret, chars.size());
        return next_boundary(grapheme_starts(chars), at, forward);
    }
    std::u32string visible;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bool hidden = std::any_of(ranges.begin(), ranges.end(),
                                  [&](const CharRange& r) { return r.first <= i && i < r.second; });
        if (hidden) continue;
        visible.push_back(chars[i]);
        index.push_back(i);
    }
    const std::size_t g = static_cast<std::size_t>(
        std::count_if(index.begin(), index.end(), [&](std::size_t i) { return i < caret; }));
    const auto starts = grapheme_starts(visible);
    if (forward) {
        if (g == visible.size()) return chars.size();
        return index[next_boundary(starts, g, true) - 1] + 1;
    }
    if (g == 0) return 0;
    return index[next_boundary(starts, g, false)];
}

}  // namespace tavrik
