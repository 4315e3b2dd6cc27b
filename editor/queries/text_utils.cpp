#include "editor/queries/text_utils.h"

#include "core/document/edit_text.h"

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

void lines_text(const Rope& rope, LineIdx first, LineIdx end, std::string& out) {
    for (LineIdx l = first; l < end; ++l) out += rope.line(l);
}

}  // namespace tavrik
