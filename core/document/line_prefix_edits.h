#pragma once
// Edits the note text model makes at the start of lines: the continuation texts of Enter,
// toggling a prefix after the indentation, indenting whole lines, and reading the selected
// lines' leading markup.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/document.h"
#include "core/text/text_change.h"

namespace tavrik {

struct PrefixedLine {
    std::uint64_t start = 0;  // char index after the line's leading spaces and tabs
    bool has_prefix = false;
    std::uint64_t prefix_len = 0;  // chars
};

std::string leading_indent(std::string_view text);
std::string leading_fence(std::string_view text);

std::vector<TextChange> line_prefix_changes(const std::vector<PrefixedLine>& lines, bool remove,
                                            std::string_view prefix);

std::vector<TextChange> indent_changes(const Document& doc, const std::vector<LineIdx>& lines,
                                       std::string_view indentation);

// A numbered item taken out to a list above by `removals` (each a line's leading blanks) counts
// on from that list's item before it; its number's replacement, or nothing.
std::vector<TextChange> outdented_numbers(const Document& doc, const std::vector<LineIdx>& lines,
                                          const std::vector<TextChange>& removals);

// True when every line's heading level (`line_prefix`) is `target`.
bool same_heading_level(const Document& doc, const std::vector<LineIdx>& lines, unsigned target);

}  // namespace tavrik
