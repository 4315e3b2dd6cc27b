#pragma once
// Moving a note's caret to one of its headings, as a link with "#heading" asks.

#include <cstddef>
#include <string_view>

namespace tavrik {

struct App;

// Puts a caret at the start of the first heading line whose heading matches (white space
// trimmed, case folded, "-" read as a space), scrolls it to the top and asks for the focus;
// says "“{}” has no heading “{}”" when there is none.
void go_to_heading(App& app, std::size_t note, std::string_view heading, double now);

}  // namespace tavrik
