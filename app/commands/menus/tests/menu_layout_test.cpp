#include "app/commands/menus/menu_layout.h"

#include <gtest/gtest.h>

#include "app/commands/menus/table_size_picker.h"
#include "app/commands/menus/tiles_popup.h"

namespace tavrik {
namespace {

// 6 points a character at any size: widths that are easy to add up.
float six_per_char(std::string_view text, float) { return 6.0f * static_cast<float>(text.size()); }

MenuEntry item(std::string label, std::optional<std::string> icon = std::nullopt,
               std::optional<std::string> shortcut = std::nullopt) {
    return {MenuItem{std::move(label), std::move(shortcut), EditorAction{}, std::move(icon)}};
}

TEST(MenuLayout, WidthsFollowLabelsIconsAndLimits) {
    const std::string long_label(100, 'x');
    struct Case {
        const char* name;
        std::vector<MenuEntry> entries;
        MenuSize size;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {200, 10}},
        {"one short entry", {item("Cut")}, {200, 40}},
        // 30 characters: 180 + 28 + 22 + 0 + 12.
        {"plain", {item(std::string(30, 'a')), {MenuSeparator{}}}, {242, 49}},
        // The icon column grows by 22 when any row has an icon.
        {"with an icon", {item(std::string(30, 'a')), item("b", "copy")}, {264, 70}},
        // The shortcut's width joins: 180 + 28 + 22 + 36 + 12.
        {"with a shortcut", {item(std::string(30, 'a'), std::nullopt, "Ctrl+X")}, {278, 40}},
        {"very long label", {item(long_label)}, {420, 40}},
        {"rows of every kind", {{MenuHeading{"H"}}, {MenuSubmenu{"S", {}}}, {MenuChoices{"C", {}}}, {MenuSeparator{}}},
         {200, 10 + 26 + 30 + 34 + 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuSize size = measure_menu(c.entries, six_per_char);
        EXPECT_FLOAT_EQ(size.width, c.size.width);
        EXPECT_FLOAT_EQ(size.height, c.size.height);
    }
}

TEST(MenuLayout, ChipRowsMayWidenTheMenuPastTheCap) {
    MenuChoices colours{"Color", {}};
    for (int i = 0; i < 16; ++i) colours.choices.push_back({"c", EditorAction{}, std::nullopt, false, i == 0 ? 2u : 0u});
    // (30 + 2) + 22 + 22 + (44 + 15 × 26 + 15 × 4).
    const MenuSize size = measure_menu(std::vector<MenuEntry>{{colours}}, six_per_char);
    EXPECT_FLOAT_EQ(size.width, 32 + 22 + 22 + 44 + 15 * 26 + 15 * 4);
}

TEST(MenuLayout, MenusOpenBesideThePointerAndStayOnScreen) {
    const MenuScreen screen{0, 0, 1000, 800};
    const MenuSize size{200, 300};
    struct Case {
        const char* name;
        MenuPoint place;
        MenuPoint at;
    };
    const Case cases[] = {
        {"room everywhere", {100, 100}, {102, 102}},
        {"near the right edge", {900, 100}, {698, 102}},
        {"near the bottom", {100, 700}, {102, 492}},
        {"taller than the room below and above", {100, 790}, {102, 492}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuPoint at = place_menu(c.place, size, screen);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
    }
    // Never above the top margin.
    EXPECT_FLOAT_EQ(place_menu({10, 50}, {200, 790}, screen).y, 8);

    const MenuPoint sub = place_submenu(102, 200, 302, {200, 100}, screen);
    EXPECT_FLOAT_EQ(sub.x, 300);
    EXPECT_FLOAT_EQ(sub.y, 195);
    EXPECT_FLOAT_EQ(place_submenu(700, 200, 900, {200, 100}, screen).x, 502);
}

TEST(TableSizePicker, PointerPositionsGiveSizes) {
    struct Case {
        const char* name;
        float dx, dy;
        std::optional<GridSize> size;
        const char* caption;
    };
    const Case cases[] = {
        {"top-left square", 3, 3, GridSize{1, 1}, "1 x 1"},
        {"bottom-right square", 148, 148, GridSize{8, 8}, "8 x 8"},
        {"first gap, third row", 17, 40, GridSize{3, 1}, "3 x 1"},
        {"rows come first", 60, 5, GridSize{1, 4}, "1 x 4"},
        {"below the grid", 60, 150, std::nullopt, "Sweep across"},
        {"left of the grid", -1, 10, std::nullopt, "Sweep across"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = grid_size_at(c.dx, c.dy, kGridSide);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(grid_caption(size), c.caption);
    }
    EXPECT_EQ(table_new_command({1, 4}), "table.new:1x4");
    EXPECT_EQ(table_new_command({8, 8}), "table.new:8x8");
}

TEST(TilesPopup, CustomColoursBecomeTextColourCommands) {
    EXPECT_EQ(text_color_command({51, 102, 153, 255}), "text-color:#336699");
    // Premultiplied half-transparent: the straight colour comes back, the alpha stays.
    EXPECT_EQ(text_color_command({26, 51, 77, 128}), "text-color:#3466998" "0");
    EXPECT_EQ(text_color_command({0, 0, 0, 0}), "text-color:#00000000");
    EXPECT_EQ(unpremultiplied({200, 10, 10, 100}), (Color{255, 26, 26, 100}));
    EXPECT_FLOAT_EQ(tile_label_size(1.0f), 14.0f);
    EXPECT_FLOAT_EQ(tile_label_size(2.0f), 18.0f);
    EXPECT_FLOAT_EQ(tile_label_size(0.5f), 9.5f);
    EXPECT_EQ(dimmed_for_light({100, 200, 50, 255}), (Color{72, 144, 36, 255}));
}

}  // namespace
}  // namespace tavrik
