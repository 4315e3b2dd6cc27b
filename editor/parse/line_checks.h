#pragma once
// Questions the parse and the layout ask of single lines.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

// Nothing but Unicode white space (or nothing at all).
inline bool is_white_line(std::string_view line) { return mdtext::trim_white(line).empty(); }

// Line `i` exists and belongs to a table.
inline bool is_table_line(const std::vector<ParsedLine>& lines, std::uint64_t i) {
    return i < lines.size() && lines[i].kind == LineKind::TableLine;
}

}  // namespace tavrik
