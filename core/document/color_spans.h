#pragma once
// Inline colour spans: an opening span or font tag, the coloured text and the matching closing
// tag on one line. The tests here gate every span-aware edit.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/rope.h"

namespace tavrik {

struct ColorSpan {
    std::string open_text;
    CharIdx open_from;
    CharIdx open_to;     // first character of the content
    CharIdx close_from;  // one past the content
    CharIdx close_to;
    std::string close_text;
};

// Any "<span", "<font", "</span" or "</font", ASCII case ignored.
bool contains_color_tags(std::string_view text);

// Whether the line lies in a fenced code block, its fence lines included. A line past the end
// answers whether a fence is still open at the last line.
bool in_code_fence(const Rope& rope, LineIdx line);

// Characters of leading Markdown markup: blanks, quote markers, a callout or footnote head, a
// heading marker, a list marker and task boxes.
std::size_t markup_prefix_chars(std::string_view line);

// The style tag pairs of a line in Document positions, ordered by opening tag.
std::vector<ColorSpan> line_color_spans(const Rope& rope, LineIdx line);

}  // namespace tavrik
