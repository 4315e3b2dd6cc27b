#pragma once
// ":::" alignment blocks: the block around a line, and its header texts.

#include <optional>
#include <string_view>

#include "core/markdown/table.h"
#include "shared/units.h"

namespace tavrik {

class Document;

struct AlignmentBlock {
    LineIdx open_line;
    LineIdx close_line;
    Alignment alignment = Alignment::None;
};

// The alignment block holding `line` (its header line included, its closing line not). Column
// blocks nested inside keep their own closing lines.
std::optional<AlignmentBlock> alignment_block_at(const Document& doc, LineIdx line);

std::string_view alignment_header(Alignment alignment);

}  // namespace tavrik
