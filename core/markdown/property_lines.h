#pragma once
// Quick line-by-line readers of a note's front matter, and the styling of its lines.
// Their key rule is simpler than the full reader's: whatever stands before the first colon,
// made only of letters, digits, "-" and "_".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"

namespace tavrik {

struct PropertySplit {
    std::string_view key;
    std::string_view rest;  // after the colon, untrimmed
};

std::optional<PropertySplit> split_property_line(std::string_view line);

// The lines strictly between the opening and closing marker lines.
std::optional<std::vector<std::string_view>> front_matter_lines(std::string_view text);

std::optional<std::string> property_value(std::string_view text, std::string_view key);
// The text's first lines through the front matter's closing marker: all the readers here look
// at, so that they give for it what they give for the whole text. The first line alone when
// the text has no front matter; the whole text when it is left open.
std::string front_matter_head(const Rope& text);
// The same over lines front_matter_lines gave.
std::optional<std::string> property_value(const std::vector<std::string_view>& lines, std::string_view key);

std::vector<std::pair<std::size_t, std::size_t>> split_tag_list(std::string_view value);

// Removes tag decoration around a piece: quotes, brackets, white space, and "#" at the start.
std::pair<std::size_t, std::size_t> trim_tag_piece(std::string_view text, std::size_t start,
                                                   std::size_t end);

std::vector<StyleRun> front_matter_line_runs(std::string_view line, LineRole role);

void tag_value_runs(std::string_view line, std::size_t start, bool single,
                    std::vector<StyleRun>& runs);

bool is_tag_key(std::string_view key);

}  // namespace tavrik
