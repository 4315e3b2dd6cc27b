#pragma once
// Small text computations of the editor: style-tag ranges as document char indexes, empty
// style-tag pairs, lines parsed as code, a table row's cell texts and the text of a range of lines.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/markdown/style_tags.h"
#include "core/markdown/table.h"
#include "core/text/rope.h"

namespace tavrik {

using CharSpan = std::pair<CharIdx, CharIdx>;
// A character range inside a text, end exclusive.
using CharRange = std::pair<std::size_t, std::size_t>;

// The char ranges of the inline style tags a text (a cell's, a line's) hides.
std::vector<CharRange> hidden_tag_ranges(std::string_view text);
// The next (or previous) grapheme boundary of the text as shown without the hidden ranges,
// as a char index of the text.
std::size_t step_over_hidden(std::string_view text, const std::vector<CharRange>& ranges,
                             std::size_t caret, bool forward);

// For each pair, the opening tag's range and then the closing tag's.
std::vector<CharSpan> document_hidden_tag_ranges(std::string_view line, CharIdx line_start,
                                                 std::span<const StyleTagPair> pairs);
// The next pair of `remaining` with nothing between its tags whose opening tag ends at `at`;
// `remaining` then continues after it.
std::optional<StyleTagPair> empty_style_pair_at(std::span<const StyleTagPair>& remaining,
                                                std::string_view line, CharIdx line_start, CharIdx at);
// Lines first..end shown as code without going through the Markdown engine.
std::vector<ParsedLine> code_parsed_lines(const Rope& rope, LineIdx first, LineIdx end);
// Each cell's trimmed content.
std::vector<std::string> row_cell_texts(std::string_view line, const std::vector<CellSpan>& cells);

}  // namespace tavrik
