#pragma once
// An edit inside one very long paragraph line re-parses only a window of that line around the
// edit. The window is cut where nothing of the line's parse crosses (a space before a letter,
// both unstyled) and is taken only while the line is settled: no delimiter, bracket, backtick
// run, "==" or "%%" of it is left unpaired outside code and math, and it holds no "<" or ">"
// (tags reach past their line). In a settled line nothing outside the window can pair with
// what the edit typed, so the window parsed alone styles its bytes as the whole line would; a
// window whose own parse leaves something unpaired is refused, which keeps the line settled.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"

namespace tavrik {

// Lines at least this long take the window; shorter ones are parsed whole.
inline constexpr std::size_t kLongLineBytes = 16 * 1024;

// What the caller keeps between edits of a long line, and what the last re-parse did.
struct LongLineMemo {
    // Whether line `line` of the text last parsed is known settled (reset on any other parse).
    bool known = false;
    bool settled = false;
    std::size_t line = 0;
    // The last call's window, in bytes of its line: old [from, old_to) became [from, new_to),
    // with the window's text before and after.
    bool taken = false;
    std::size_t from = 0, old_to = 0, new_to = 0;
    std::string old_window, new_window;
    // Work done by the last call: bytes parsed, and bytes read to learn whether the line is settled.
    std::size_t parsed_bytes = 0;
    std::size_t scanned_bytes = 0;
};

// Whether `parsed` (the record of `text`, one line without its break) leaves nothing that text
// typed elsewhere in the line could pair with.
bool line_is_settled(std::string_view text, const ParsedLine& parsed);

// Re-parses the window of an edit that changed one long plain paragraph line in place (blank
// lines or the note's ends around it). True when `lines` now describe the new text; false
// leaves them as they were.
bool reparse_long_line(const Rope& old_text, std::vector<ParsedLine>& lines, const Rope& new_text,
                       const ParseOptions& options, LongLineMemo& memo);

}  // namespace tavrik
