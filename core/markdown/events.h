#pragma once
// The heart of the parse: walks the CommonMark parser's events once and records styles, line
// kinds and roles, quote facts, links, marks and math spans in the ParseState.

#include <cstddef>
#include <vector>

#include "core/commonmark/event.h"
#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/parse_state.h"

namespace tavrik {

// The parser reads a text that starts at byte `base` of the note; events starting inside a
// skip range (sorted, non-overlapping, note positions) are dropped unread.
void convert_events(ParseState& state, commonmark::Parser& parser, std::size_t base,
                    const std::vector<LineRange>& skip_ranges, const EventObserver* observe = nullptr);

// The parser configuration every parse of note text uses.
commonmark::Options markdown_parser_options(bool math);

}  // namespace tavrik
