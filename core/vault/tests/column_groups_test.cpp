#include "core/vault/column_groups.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using M = ColumnMark;

ColumnLine L(M mark, std::optional<std::uint8_t> width = std::nullopt) { return {mark, width}; }

std::vector<BlockGroup> pair(const std::vector<ColumnLine>& lines) {
    return pair_block_markers(std::span<const ColumnLine>(lines));
}

TEST(ColumnGroups, TwoColumnsWithAWidth) {
    auto groups = pair({L(M::columns_open), L(M::column_open), L(M::other), L(M::other),
                        L(M::column_close), L(M::column_open, 30), L(M::other), L(M::column_close),
                        L(M::columns_close)});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].open, 0u);
    EXPECT_EQ(groups[0].close, 8u);
    EXPECT_EQ(groups[0].items, (std::vector<BlockItem>{{2, 4, std::nullopt}, {6, 7, 30}}));
}

TEST(ColumnGroups, UnpairedMarkers) {
    struct Case {
        const char* name;
        std::vector<ColumnLine> lines;
        std::vector<BlockGroup> groups;
    };
    const Case cases[] = {
        {"stray columns close", {L(M::columns_close), L(M::other)}, {}},
        {"never closed", {L(M::columns_open), L(M::column_open), L(M::column_close)}, {}},
        {"second opening discards the first",
         {L(M::columns_open), L(M::column_open), L(M::columns_open), L(M::columns_close)},
         {BlockGroup{{}, 2, 3}}},
        {"column close before any item",
         {L(M::columns_open), L(M::column_close), L(M::column_open), L(M::other), L(M::columns_close)},
         {BlockGroup{{{3, 3, std::nullopt}}, 0, 4}}},
        {"column outside a group", {L(M::column_open), L(M::column_close)}, {}},
        {"nested opening replaces the outer",
         {L(M::columns_open), L(M::column_open), L(M::columns_open), L(M::column_open, 50),
          L(M::column_close), L(M::columns_close), L(M::column_close), L(M::columns_close)},
         {BlockGroup{{{4, 4, 50}}, 2, 5}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pair(c.lines), c.groups) << c.name;
}

TEST(ColumnGroups, GroupsComeInClosingOrderThroughAProjection) {
    struct Parsed {
        int kind;
    };
    std::vector<Parsed> parsed{{1}, {4}, {0}, {1}, {2}, {3}, {4}};
    auto groups = pair_block_markers(parsed, [](const Parsed& p) {
        return ColumnLine{static_cast<ColumnMark>(p.kind), std::nullopt};
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].open, 0u);
    EXPECT_EQ(groups[1].open, 3u);
    EXPECT_EQ(groups[1].items, (std::vector<BlockItem>{{5, 5, std::nullopt}}));
}

}  // namespace
}  // namespace tavrik
