#pragma once
// parse_markdown: a note's text to one ParsedLine per line. A pure function of its arguments.

#include <string_view>
#include <vector>

#include "core/markdown/lines.h"
#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

std::vector<ParsedLine> parse_markdown(std::string_view text, const ParseOptions& options);

// Options with no plugin rules and both math flags on.
const ParseOptions& default_parse_options();

}  // namespace tavrik
