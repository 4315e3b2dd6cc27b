#pragma once
// Link destinations classified into addresses and note names, and the entity and colour
// marks recorded while the events are converted.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/commonmark/event.h"
#include "core/markdown/parse_state.h"

namespace tavrik {

// None for an image or an empty destination. Nothing is opened here: a "://" destination is
// only classified as an address.
std::optional<LinkTarget> link_target(std::string_view destination,
                                      commonmark::LinkType link_type, bool image);

void add_entity_mark(ParseState& state, std::size_t start, std::size_t end, std::string decoded);

void add_color_mark(ParseState& state, std::size_t open_start, std::size_t close_end,
                    std::size_t open_end, std::size_t close_start, SyntaxStyle style);

// A colour name or "#hex", lower-cased; none for anything else.
std::optional<std::string> normalize_color_value(std::string_view value);

// Inserts after every mark whose start is not after the new one's.
void insert_mark_ordered(std::vector<InlineMark>& marks, InlineMark mark);

}  // namespace tavrik
