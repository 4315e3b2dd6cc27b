#include "ui/kit/widgets/list_builders.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ListBuilders, FilterMatches) {
    EXPECT_TRUE(list_filter_matches("ab", "Table"));
    EXPECT_FALSE(list_filter_matches("ab", "Tile"));
    EXPECT_TRUE(list_filter_matches("", "anything"));
    EXPECT_TRUE(list_filter_matches("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));  // été in ÉTÉ
    EXPECT_FALSE(list_filter_matches("AB", "Table"));  // the query is used as given
}

TEST(ListBuilders, PdfPageSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<PdfPageBox> pages = {
        {{0, 0, 612, 792}, 0},
        {{0, 0, 0, 500}, 0},
        {{0, 0, 0, 500}, 90},
        {{10, 20, 10.5f, 20.25f}, 0},
        {{0, 0, 612, 792}, -90},
        {{nan, 0, nan, 300}, 0},
        {{nan, 0, 200, 300}, 0},
    };
    auto sizes = pdf_page_sizes(pages);
    ASSERT_EQ(sizes.size(), pages.size());
    EXPECT_EQ(sizes[0], std::make_pair(612.0f, 792.0f));
    EXPECT_NEAR(sizes[1].first, 595.28f, 0.01f);
    EXPECT_NEAR(sizes[1].second, 841.89f, 0.01f);
    EXPECT_NEAR(sizes[2].first, 841.89f, 0.01f);
    EXPECT_EQ(sizes[3], std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(sizes[4], std::make_pair(792.0f, 612.0f));
    EXPECT_NEAR(sizes[5].first, 595.28f, 0.01f);
    EXPECT_NEAR(sizes[6].first, 595.28f, 0.01f);  // one corner NaN: extent 0
}

TEST(ListBuilders, DiffContextKeepsThreeLinesEachSide) {
    std::vector<bool> changed(20, false);
    changed[10] = true;
    EXPECT_TRUE(diff_context_lines({}, 0, 3) == (std::vector<bool>{false, false, false}));
    auto flags = diff_context_lines(changed, 0, 20);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(flags[i], i >= 7 && i <= 13) << i;
    flags = diff_context_lines(changed, 12, 15);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false}));
}

TEST(ListBuilders, LaneSizes) {
    EXPECT_EQ(lane_sizes(1000, 1).lane, 360.0f);
    auto five = lane_sizes(800, 5);
    EXPECT_EQ(five.lane, 272.0f);
    EXPECT_EQ(five.board, 1416.0f);
    auto three = lane_sizes(958, 3);  // (958 + 14) / 3 - 14 = 310
    EXPECT_EQ(three.lane, 310.0f);
    EXPECT_EQ(three.board, 958.0f);
    EXPECT_EQ(lane_sizes(500, 0).board, -14.0f);
}

}  // namespace
}  // namespace tavrik
