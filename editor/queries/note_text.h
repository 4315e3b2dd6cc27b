#pragma once
// Text functions the application calls: a note's tags in reading order, the TeX preamble of
// plugin math macros, and a byte count for people.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"

namespace tavrik {

// Front-matter tags, then the inline tags of the lines outside the front matter, without their
// "#"s; later spellings of a tag already listed (compared lower-cased) are dropped.
std::vector<std::string> tag_list_of_note(std::string_view text, const std::vector<ParsedLine>& lines,
                                          const Rope& rope);
// "name = body" definitions as "\def\name#1…{body}" lines; invalid ones are skipped.
std::string math_macro_preamble(const std::vector<std::string>& definitions);
// "512 bytes", "2 KB", "1.5 MB", "1.00 GB".
std::string note_size_text(std::uint64_t bytes);

}  // namespace tavrik
