#include "ui/views/view_parts/weighted_rows.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(WeightedRows, RowsShareTheirWidthByWeight) {
    using Rows = std::vector<std::vector<RowExtent>>;
    const struct {
        const char* name;
        std::vector<float> weights;
        std::size_t k;
        float width, gap;
        Rows rows;
    } cases[] = {
        {"one row by weight", {1, 3}, 4, 110, 10, {{{0, 25}, {35, 75}}}},
        {"rows of k, the last shorter", {1, 1, 1}, 2, 100, 0, {{{0, 50}, {50, 50}}, {{0, 100}}}},
        {"gaps wider than the row leave no room", {1, 1, 1}, 3, 10, 20, {{{0, 0}, {20, 0}, {40, 0}}}},
        {"k of 0 counts as 1", {2, 5}, 0, 30, 4, {{{0, 30}}, {{0, 30}}}},
        {"weights summing to 0", {0, 0}, 2, 50, 10, {{{0, 0}, {10, 0}}}},
        {"nothing", {}, 3, 100, 5, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(weighted_rows(c.weights, c.k, c.width, c.gap), c.rows) << c.name;
}

}  // namespace
}  // namespace tavrik
