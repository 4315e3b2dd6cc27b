#pragma once
// Blocks drawn instead of shown as text: fenced blocks whose language a renderer accepts, and
// display math blocks between "$$" lines.

#include <optional>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/model/derived_lists.h"
#include "editor/model/drawn_languages.h"

namespace tavrik {

std::vector<DrawnBlock> collect_drawn_blocks(const std::vector<ParsedLine>& lines, const Rope& text,
                                             const DrawnLanguages& diagrams);

// Blocks before the edit stay, blocks after it move; one touching it: none.
std::optional<std::vector<DrawnBlock>> carry_drawn_blocks(const std::vector<DrawnBlock>& blocks,
                                                          const LineShift& edit);

}  // namespace tavrik
