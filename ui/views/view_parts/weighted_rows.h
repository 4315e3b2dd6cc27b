#pragma once
// The weighted rows of plugin views: items laid out in rows of at most k, each row sharing its
// width between its items by weight, with a gap between neighbours.

#include <cstddef>
#include <span>
#include <vector>

namespace tavrik {

struct RowExtent {
    float start = 0.0f;
    float extent = 0.0f;
    friend bool operator==(const RowExtent&, const RowExtent&) = default;
};

// Per row, (start, extent) per item: the room is the width less the gaps (at least 0); item j
// gets room × weight_j / the row's weight sum and starts after the previous item and a gap.
// k below 1 counts as 1; a row whose weights sum to 0 gives its items no extent.
std::vector<std::vector<RowExtent>> weighted_rows(std::span<const float> weights, std::size_t k, float width,
                                                  float gap);

}  // namespace tavrik
