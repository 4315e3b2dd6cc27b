#pragma once
// Re-parses only the stretch of lines an edit changed, when that stretch can stand on its own,
// and splices the records into the kept list; otherwise the caller parses the whole note.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text/rope.h"
#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

// Lines [start, old_end) of the old text became lines [start, new_end) of the new one.
struct ChangedLines {
    std::size_t start = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;

    friend bool operator==(const ChangedLines&, const ChangedLines&) = default;
};

std::optional<ChangedLines> changed_line_range(const Rope& old_text, const Rope& new_text);

// Bytes [start, old_end) of the old text became bytes [start, new_end) of the new one: the
// common prefix and suffix left out (the suffix never overlaps the prefix).
struct ChangedBytes {
    std::size_t start = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;
};
std::optional<ChangedBytes> changed_byte_range(const Rope& old_text, const Rope& new_text);

// Computed after each full parse: false when a line could reach others (an HTML block or a
// link reference definition).
bool can_reparse_partially(std::string_view text);

bool is_blank_line(std::string_view line);
bool is_simple_line(std::string_view line, bool after_text);

// True when `lines` now describe the new text; false leaves them unchanged. `replaced`, when
// given, gets the lines whose records were parsed again (a stretch around the changed lines);
// every record outside it is the one before the edit, moved. `replaced_records`, when given,
// gets the records the stretch had before.
bool reparse_changed_lines(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                           const ParseOptions& options, ChangedLines* replaced = nullptr,
                           std::vector<ParsedLine>* replaced_records = nullptr);

}  // namespace tavrik
