// The formatting bar: where each tool goes, what a click sends, and the popups' rules.
#include "app/area/editors/formatting_bar.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

ToolItem tool(std::string id, ToolZone zone, std::string group = "", ToolKind kind = ToolKind::Button) {
    ToolItem t;
    t.id = std::move(id);
    t.zone = zone;
    t.group = std::move(group);
    t.kind = kind;
    t.command = t.id;
    return t;
}

const ImRect kBar(0, 0, 600, 40);  // middle line at 20

TEST(FormattingBarLayout, ZonesAndGroups) {
    struct Case {
        const char* name;
        std::vector<ToolItem> tools;
        std::vector<std::pair<float, float>> spans;  // left and right edge of each tool, in order
    };
    ToolItem drop = tool("more", ToolZone::Left);
    drop.menu = {{"A", "a"}, {"B", "b"}};
    const Case cases[] = {
        {"one centred tool", {tool("b", ToolZone::Center)}, {{287, 313}}},
        {"groups a a b", {tool("x", ToolZone::Left, "a"), tool("y", ToolZone::Left, "a"), tool("z", ToolZone::Left, "b")},
         {{8, 34}, {36, 62}, {72, 98}}},
        {"right zone ends 8 in", {tool("x", ToolZone::Right), tool("y", ToolZone::Right)}, {{538, 564}, {566, 592}}},
        {"a drop-down takes 80", {drop, tool("y", ToolZone::Left)}, {{8, 86}, {88, 114}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ToolSlot> slots = layout_tools(c.tools, kBar);
        ASSERT_EQ(slots.size(), c.spans.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_FLOAT_EQ(slots[i].rect.Min.x, c.spans[i].first);
            EXPECT_FLOAT_EQ(slots[i].rect.Max.x, c.spans[i].second);
            EXPECT_FLOAT_EQ(slots[i].rect.Min.y, 7.0f);
            EXPECT_FLOAT_EQ(slots[i].rect.Max.y, 33.0f);
        }
    }
    EXPECT_TRUE(layout_tools({}, kBar).empty());
}

TEST(FormattingBarLayout, ShapesAndTileWidths) {
    ToolItem tiles = tool("h", ToolZone::Left, "", ToolKind::ListMenu);
    EXPECT_EQ(tool_shape(tiles), ToolShape::Button);  // no entries: a plain button
    tiles.menu = {{"P", "paragraph"}, {"H1", "heading_1"}};
    EXPECT_EQ(tool_shape(tiles), ToolShape::Tiles);
    EXPECT_EQ(tool_shape(tool("g", ToolZone::Left, "", ToolKind::TableGrid)), ToolShape::Grid);
    EXPECT_FLOAT_EQ(tiles_content_width(2), 64.0f);
    EXPECT_FLOAT_EQ(tiles_content_width(9), 132.0f);
    EXPECT_FLOAT_EQ(tiles_content_width(1), 30.0f);
}

TEST(FormattingBarColours, TheLastColourAndTheSwatch) {
    ToolItem colours = tool("color", ToolZone::Left, "", ToolKind::Swatches);
    colours.menu = {{"none", "text_color_none"}, {"red", "text_color_red"}, {"blue", "text_color_blue"}};
    EXPECT_EQ(last_colour_after(colours, "text_color_red"), "red");
    EXPECT_EQ(last_colour_after(colours, "text_color_none"), std::nullopt);
    EXPECT_EQ(last_colour_after(colours, "text-color:#336699"), "#336699");
    EXPECT_EQ(last_colour_after(colours, "bold"), std::nullopt);

    EXPECT_EQ(swatch_colour(colours, std::nullopt, true), std::nullopt);
    EXPECT_EQ(swatch_colour(colours, "#336699", true), Color32::rgb(0x33, 0x66, 0x99));
    EXPECT_EQ(swatch_colour(colours, "not a colour", true), std::nullopt);
    const std::optional<Color32> red = swatch_colour(colours, "red", true);
    ASSERT_TRUE(red);
    const std::optional<Color32> dim = swatch_colour(colours, "red", false);
    ASSERT_TRUE(dim);
    EXPECT_LT(dim->r, red->r);
    colours.current = 2;  // the caret's colour wins over the last one picked
    EXPECT_EQ(swatch_colour(colours, "red", true), swatch_colour(colours, "blue", true));
}

struct Bar : ::testing::Test {
    Harness h{{.screen_size = {700, 400}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    std::vector<ToolItem> tools;
    float opacity = 1.0f;
    std::optional<std::string> picked;

    Bar() { h.gui().log_painted_text = true; }
    void frame() {
        h.frame([&] {
            const KitContext kit{theme, face};
            if (auto p = draw_formatting_bar(kit, kBar, make_id("formatting-bar"), tools, opacity)) picked = p;
        });
    }
    void click(ImVec2 at) {
        h.click(at, [&] {
            const KitContext kit{theme, face};
            if (auto p = draw_formatting_bar(kit, kBar, make_id("formatting-bar"), tools, opacity)) picked = p;
        });
    }
};

TEST_F(Bar, PlainToolsSendTheirCommandOnlyWhenShownAndEnabled) {
    tools = {tool("bold", ToolZone::Left), tool("italic", ToolZone::Left)};
    tools[1].enabled = false;
    frame();
    click({21, 20});
    EXPECT_EQ(picked, "bold");
    picked.reset();
    click({49, 20});  // disabled
    EXPECT_EQ(picked, std::nullopt);
    opacity = 0.5f;  // fading: drawn, not clickable
    click({21, 20});
    EXPECT_EQ(picked, std::nullopt);
}

TEST_F(Bar, ATilePopupOpensPicksAndCloses) {
    ToolItem heading = tool("heading", ToolZone::Left, "", ToolKind::ListMenu);
    heading.menu = {{"P", "paragraph"}, {"H1", "heading_1"}, {"H2", "heading_2"}};
    heading.current = 1;
    tools = {heading};
    frame();
    EXPECT_TRUE(h.painted_rect("H1"));  // the selected entry's label on the tool
    click({21, 20});
    frame();
    const auto h2 = h.painted_rect("H2");
    ASSERT_TRUE(h2) << "the popup's tiles are drawn";
    click(h2->GetCenter());
    EXPECT_EQ(picked, "heading_2");
    frame();
    EXPECT_FALSE(h.painted_rect("H2"));  // closed by the pick

    click({21, 20});
    frame();
    EXPECT_TRUE(h.painted_rect("H2"));
    h.key(Key::Escape);
    frame();
    frame();
    EXPECT_FALSE(h.painted_rect("H2"));

    click({21, 20});
    frame();
    click({21, 20});  // the tool again closes it
    frame();
    EXPECT_FALSE(h.painted_rect("H2"));
}

TEST_F(Bar, AnAlmostHiddenBarDrawsOnlyItsBackground) {
    ToolItem labelled = tool("x", ToolZone::Left);
    labelled.text = "Ab";
    tools = {labelled};
    opacity = 0.01f;
    frame();
    EXPECT_FALSE(h.painted_rect("Ab"));
    opacity = 1.0f;
    frame();
    EXPECT_TRUE(h.painted_rect("Ab"));
}

}  // namespace
}  // namespace tavrik
