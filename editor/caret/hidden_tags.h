#pragma once
// Inline style tags the formatted line hides: as character ranges for caret moves, and the
// colour-tag byte ranges that stay hidden on a line revealed by a selection.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/style_tags.h"
#include "core/text/rope.h"
#include "core/text/selection.h"

namespace tavrik {

struct NoteEditor;

// Each style tag of the line as a character range of the line, in the order of the tags.
std::vector<std::pair<std::size_t, std::size_t>> hidden_tag_ranges_of_line(std::string_view line);

// The hidden ranges of a line as character indexes of the note.
std::vector<std::pair<CharIdx, CharIdx>> line_hidden_ranges(const Rope& text, LineIdx line);

// Byte ranges of one line.
using ByteRanges = std::vector<std::pair<std::size_t, std::size_t>>;

ByteRanges empty_span_ranges(std::string_view line, const std::vector<StyleTagPair>& pairs);

// The style tags of a line's text (as shared_line_text gives it), and the empty spans among
// them. Those of the last long line are kept (one per thread) while its text is shared, so that
// caret moves and frames over an unchanged long line don't search it again.
std::shared_ptr<const std::vector<StyleTagPair>> line_style_tags(const std::shared_ptr<const std::string>& text);
ByteRanges line_empty_spans(const std::shared_ptr<const std::string>& text);
ByteRanges colour_tag_ranges(const struct ParsedLine& parsed, const ByteRanges& empty_spans);
ByteRanges selection_ranges_in_line(const std::vector<Selection>& selections, const Rope& text,
                                    LineIdx line);
// The colour tags a revealed line keeps hidden: those no selection reaches into.
ByteRanges hidden_ranges_of_revealed_line(const NoteEditor& editor, LineIdx line);

}  // namespace tavrik
