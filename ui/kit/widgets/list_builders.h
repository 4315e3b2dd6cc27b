#pragma once
// Small list builders for the surfaces that draw them, and the filter rule of filterable lists.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/text_case.h"

namespace tavrik {

// An empty query keeps every item; otherwise the label, lower-cased (Unicode), must contain the
// query, which the caller passes lower-cased already.
bool list_filter_matches(std::string_view query, std::string_view label);


// One PDF page as the viewer reads it: the page box corners and the page's turn in degrees.
struct PdfPageBox {
    std::array<float, 4> box{};  // x0, y0, x1, y1
    int rotation = 0;
};

// Width and height in points of each page; degenerate boxes get A4.
std::vector<std::pair<float, float>> pdf_page_sizes(std::span<const PdfPageBox> pages);

// One flag per index in [first, end): true when a changed line lies within 3 lines of it.
std::vector<bool> diff_context_lines(const std::vector<bool>& changed, std::size_t first,
                                     std::size_t end);

// Lane and board widths of a lanes view in the available width.
struct LaneSizes {
    float lane = 0.0f;
    float board = 0.0f;
};
LaneSizes lane_sizes(float available, std::size_t lane_count);

}  // namespace tavrik
