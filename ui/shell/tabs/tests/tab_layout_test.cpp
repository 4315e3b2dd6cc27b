#include <gtest/gtest.h>

#include "ui/shell/tabs/tab_layout.h"
#include "ui/shell/tabs/tab_list_filter.h"

namespace tavrik {
namespace {

TabLayout lay(float width, const std::vector<float>& natural, TabStripScroll& scroll,
              std::optional<std::size_t> current = std::nullopt, float wheel = 0.0f) {
    TabLayoutInput in;
    in.left = 0.0f;
    in.right = width;
    in.natural = natural;
    in.current = current;
    if (current) in.current_id = 1000 + *current;
    in.wheel_delta = wheel;
    return layout_tabs(in, scroll);
}

TEST(TabLayout, NaturalWidths) {
    EXPECT_EQ(natural_tab_width(10.0f), 110.0f);
    EXPECT_EQ(natural_tab_width(100.0f), 166.0f);
    EXPECT_EQ(natural_tab_width(500.0f), 220.0f);
}

TEST(TabLayout, FitModeSqueezes) {
    // 3 tabs of 220 in 500 points of room: scale 500 / 664, about 165.7 each.
    TabStripScroll scroll;
    TabLayout l = lay(500.0f + 8.0f + 44.0f, {220, 220, 220}, scroll);
    EXPECT_FALSE(l.overflow);
    ASSERT_EQ(l.widths.size(), 3u);
    EXPECT_NEAR(l.widths[0], 220.0f * 500.0f / 664.0f, 1e-3);
    EXPECT_NEAR(l.widths[0], 165.7f, 0.05f);
    EXPECT_EQ(l.x0, 8.0f);
    EXPECT_EQ(scroll.first, 0u);
}

TEST(TabLayout, NarrowTabsAreNeverSqueezed) {
    TabStripScroll scroll;
    // 4 tabs of 150 need 606; with 600 of room the strip overflows instead.
    TabLayout l = lay(600.0f + 52.0f, {150, 150, 150, 150}, scroll);
    EXPECT_TRUE(l.overflow);
    for (float w : l.widths) EXPECT_FLOAT_EQ(w, l.widths[0]);
    EXPECT_FALSE(lay(606.0f + 52.0f, {150, 150, 150, 150}, scroll).overflow);
}

TEST(TabLayout, OverflowCountsHiddenTabsOnBothSides) {
    TabStripScroll scroll;
    std::vector<float> natural(12, 200.0f);
    // Room 900: B = 836, five tabs of (836 - 8) / 5.
    TabLayout l = lay(900.0f + 52.0f, natural, scroll, 6);
    ASSERT_TRUE(l.overflow);
    EXPECT_EQ(l.widths.size(), 5u);
    EXPECT_FLOAT_EQ(l.widths[0], (836.0f - 8.0f) / 5.0f);
    EXPECT_EQ(l.hidden(), 7u);
    EXPECT_EQ(l.first, 2u);  // the current tab brought into view at the right end
}

TEST(TabLayout, WheelStepsAndCurrentTabComesIntoViewOnce) {
    TabStripScroll scroll;
    std::vector<float> natural(12, 200.0f);
    const float width = 900.0f + 52.0f;
    lay(width, natural, scroll, 11);
    EXPECT_EQ(scroll.first, 7u);
    // 100 points of wheel: two tabs back, 20 kept.
    TabLayout l = lay(width, natural, scroll, 11, 100.0f);
    EXPECT_EQ(l.first, 5u);
    EXPECT_FLOAT_EQ(scroll.wheel, 20.0f);
    // The current tab is now out of view, but it was seen: the strip does not scroll back.
    EXPECT_EQ(lay(width, natural, scroll, 11).first, 5u);
    // Scrolling on is limited by the last tab.
    EXPECT_EQ(lay(width, natural, scroll, 11, -400.0f).first, 7u);
    // Selecting another tab out of view brings it in.
    EXPECT_EQ(lay(width, natural, scroll, 0).first, 0u);
    EXPECT_EQ(strip_wheel_delta(-3.0f, 2.0f), -3.0f);
    EXPECT_EQ(strip_wheel_delta(3.0f, -3.0f), -3.0f);
}

// A pane that narrows (split, or laid out wide at start and narrower once the split comes
// back) keeps the tab it shows in view; widening keeps it too.
TEST(TabLayout, ANarrowerStripKeepsTheCurrentTabInView) {
    TabStripScroll scroll;
    std::vector<float> natural(12, 200.0f);
    const float wide = 900.0f + 52.0f;  // five tabs
    EXPECT_EQ(lay(wide, natural, scroll, 4).first, 0u);
    for (float width : {500.0f, 340.0f, 260.0f, wide}) {
        const TabLayout l = lay(width, natural, scroll, 4);
        ASSERT_TRUE(l.overflow) << width;
        EXPECT_LE(l.first, 4u) << width;
        EXPECT_GT(l.first + l.widths.size(), 4u) << width;
    }
}

TEST(TabLayout, WideRoomAddsATab) {
    TabStripScroll scroll;
    // B = 448: floor(450/152) = 2 tabs of 223 > 220, so three of 148.
    std::vector<float> natural(8, 220.0f);
    TabLayout l = lay(512.0f + 52.0f, natural, scroll);
    ASSERT_TRUE(l.overflow);
    EXPECT_EQ(l.widths.size(), 3u);
    EXPECT_FLOAT_EQ(l.widths[0], (448.0f - 4.0f) / 3.0f);
}

TEST(TabLayout, EmptyGroup) {
    TabStripScroll scroll;
    TabLayout l = lay(400.0f, {}, scroll);
    EXPECT_FALSE(l.overflow);
    EXPECT_TRUE(l.widths.empty());
}

TEST(TabList, FilterWordsInTitleOrDetail) {
    std::vector<TabListText> rows{{"Plan for école", std::string_view("work/2024")},
                                  {"Plan", std::nullopt},
                                  {"ÉCOLE notes", std::nullopt},
                                  {"İstanbul", std::nullopt}};
    EXPECT_EQ(tab_list_filter("   ", rows), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(tab_list_filter("plan work", rows), (std::vector<std::size_t>{0}));
    EXPECT_EQ(tab_list_filter("ÉCOLE", rows), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(tab_list_filter("é", rows), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(tab_list_filter("i̇st", rows), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(tab_list_filter("zzz", rows).empty());
    EXPECT_EQ(tab_list_heading("  ", 4, 4), "4 TABS");
    EXPECT_EQ(tab_list_heading("plan", 2, 4), "2 OF 4 TABS");
}

TEST(TabList, PlacementAndRowsArea) {
    EXPECT_EQ(tab_list_left(900.0f, 0.0f, 1000.0f), 1000.0f - 8.0f - 340.0f);
    EXPECT_EQ(tab_list_left(-50.0f, 0.0f, 1000.0f), 8.0f);
    // 40 tabs with the anchor near the bottom: three rows.
    EXPECT_EQ(tab_list_rows_height(800.0f, 700.0f, 40), 96.0f);
    EXPECT_EQ(tab_list_rows_height(800.0f, 0.0f, 40), 448.0f);
    EXPECT_EQ(tab_list_rows_height(800.0f, 0.0f, 0), 32.0f);
    EXPECT_EQ(tab_list_rows_height(800.0f, 0.0f, 2), 64.0f);
}

}  // namespace
}  // namespace tavrik
