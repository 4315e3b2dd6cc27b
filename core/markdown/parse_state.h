#pragma once
// The working record of one parse: per-byte style facts and per-line block facts, filled
// step by step before the lines are assembled.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/markdown/lines.h"
#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

struct DocLink {
    std::size_t start = 0;
    std::size_t end = 0;
    LinkTarget target;
};

struct ParseState {
    std::string_view text;
    const ParseOptions* options = nullptr;
    std::vector<LineRange> lines;
    std::vector<StyleMask> mask;
    std::vector<std::uint8_t> marked;
    // Bytes a construct owns; the inline rules leave them alone.
    std::vector<std::uint8_t> protected_bytes;
    std::vector<LineKind> kind;
    std::vector<std::uint8_t> level;
    std::vector<LineRole> role;
    std::vector<QuoteInfo> quote;
    std::vector<std::uint8_t> align;
    std::vector<std::uint16_t> lazy_columns;
    std::vector<std::uint8_t> list_depth;
    std::vector<std::uint16_t> item_column;
    std::vector<std::uint32_t> item_above;
    std::vector<DocLink> links;
    // Only what body_tag_runs reads is made: no link targets (links stays empty), no styles on
    // front-matter lines.
    bool tags_only = false;
    std::vector<std::vector<InlineMark>> inline_marks;
    std::vector<std::vector<MathSpan>> math_spans;
    std::vector<LineRange> html_blocks;  // first line, end line (exclusive)

    ParseState(std::string_view text, const ParseOptions& options);
    // Starts the parse of another text, keeping the buffers' capacity.
    void reset(std::string_view text, const ParseOptions& options);

    std::size_t line_of(std::size_t pos) const { return markdown::line_of(lines, pos); }
    // Lines of [s, e): from the line of s to the line of max(e, s + 1) - 1.
    std::size_t last_line_of(std::size_t s, std::size_t e) const;
    std::string_view line_text(std::size_t line) const {
        return text.substr(lines[line].start, lines[line].end - lines[line].start);
    }
    void protect(std::size_t start, std::size_t end);
};

// ORs bits into mask and sets marked over [start, end).
void add_style(ParseState& state, std::size_t start, std::size_t end, StyleMask bits);

// Styles line-relative runs and protects the whole line.
void apply_line_runs(ParseState& state, std::size_t line, const std::vector<StyleRun>& runs);

}  // namespace tavrik
