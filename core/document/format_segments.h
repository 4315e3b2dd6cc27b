#pragma once
// A selection cut into the pieces inline formatting applies to: inside one line, behind its
// markup, inside one table cell, without blanks at either end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/rope.h"
#include "core/markdown/parsed_line.h"
#include "core/markdown/table.h"

namespace tavrik {

struct FormatSegment {
    std::string text;  // the whole line, without its break
    std::uint64_t line_start = 0;
    std::uint64_t start = 0;  // characters from the line start
    std::uint64_t end = 0;
};

enum class FormatScope : std::uint8_t { skip, whole_line, table_cells };

FormatScope line_format_scope(const ParsedLine* parsed, std::string_view text);

// The table row's cell contents (white space trimmed) as character ranges of the line.
std::vector<std::pair<std::size_t, std::size_t>> cell_content_chars(std::string_view text);

// `parsed` may be empty; line N uses record N when there is one.
std::vector<FormatSegment> format_segments(const Rope& rope, const std::vector<ParsedLine>& parsed,
                                           CharIdx anchor, CharIdx head);

// A line of a ":::" block role whose text opens with ":::" takes no formatting or colour.
bool is_colon_block_role(std::uint8_t role);

}  // namespace tavrik
