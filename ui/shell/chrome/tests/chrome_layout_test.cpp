#include <gtest/gtest.h>

#include "ui/shell/chrome/title_layout.h"
#include "ui/shell/chrome/tool_items.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {

using commands::MenuEntry;

namespace {

TEST(TitleLayout, SearchBoxIsCentredAt42Percent) {
    TitleLayout l = title_bar_layout({ImRect(0, 0, 1000, 40)});
    ASSERT_TRUE(l.search);
    EXPECT_FLOAT_EQ(l.search->GetWidth(), 420.0f);
    EXPECT_FLOAT_EQ(l.search->GetCenter().x, 500.0f);
    EXPECT_FLOAT_EQ(l.search->Min.y, 7.0f);
    EXPECT_FLOAT_EQ(l.window_buttons[0].Min.x, 876.0f);
    EXPECT_FLOAT_EQ(l.window_buttons[2].Max.x, 996.0f);
    EXPECT_FALSE(l.panels);
}

TEST(TitleLayout, ToolsPanelsAndZoneItems) {
    TitleLayout l = title_bar_layout({ImRect(0, 0, 1000, 40), 2, true, 1, 2});
    ASSERT_TRUE(l.panels);
    EXPECT_FLOAT_EQ(l.panels->Max.x, 872.0f);
    ASSERT_EQ(l.tools.size(), 2u);
    EXPECT_FLOAT_EQ(l.tools[1].Max.x, 844.0f);
    EXPECT_FLOAT_EQ(l.tools[0].Max.x, 816.0f);
    ASSERT_TRUE(l.search);
    ASSERT_EQ(l.left_items.size(), 1u);
    EXPECT_FLOAT_EQ(l.left_items[0].Min.x, l.search->Min.x - 30.0f);
    EXPECT_FLOAT_EQ(l.right_items[1].Min.x, l.search->Max.x + 32.0f);
    // The box stays left of the tools.
    EXPECT_LE(l.search->Max.x, l.tools[0].Min.x - 4.0f - 8.0f - 60.0f);
}

TEST(TitleLayout, NarrowBarDrawsNoSearchBox) {
    TitleLayout l = title_bar_layout({ImRect(0, 0, 360, 40), 0, false, 1, 1});
    EXPECT_FALSE(l.search);
    EXPECT_TRUE(l.left_items.empty());
    EXPECT_EQ(title_badge_text(0), "");
    EXPECT_EQ(title_badge_text(9), "9");
    EXPECT_EQ(title_badge_text(12), "9+");
}

std::vector<std::string> ids(const std::vector<ToolItem>& items) {
    std::vector<std::string> out;
    for (const ToolItem& t : items) out.push_back(t.id);
    return out;
}

TEST(ToolItems, BuiltinButtonsAndTheirCommands) {
    std::vector<ToolItem> items = builtin_tool_items({}, 6);
    ASSERT_EQ(items.size(), 22u);
    for (const ToolItem& t : items) {
        if (t.command) {
            EXPECT_NE(commands::command_by_id(*t.command), commands::no_command) << *t.command;
        }
        for (const MenuEntry& e : t.menu) {
            if (!e.command.empty()) {
                EXPECT_NE(commands::command_by_id(e.command), commands::no_command) << e.command;
            }
        }
    }
    EXPECT_FALSE(items[0].enabled);  // nothing to undo
    EXPECT_EQ(items.back().text, "MD");
    EXPECT_EQ(items.back().zone, ToolZone::Right);
    EXPECT_EQ(items.back().hint, "Show the markdown as it's written");
}

TEST(ToolItems, HeadingAndColourMenus) {
    FormattingState s;
    s.heading = 2;
    ToolItem heading = builtin_tool_items(s, 6)[10];
    EXPECT_TRUE(heading.on);
    EXPECT_EQ(heading.current, 2);
    EXPECT_EQ(heading.menu[0].command, "heading_2");
    EXPECT_EQ(heading.menu.size(), 7u);
    EXPECT_FLOAT_EQ(heading.menu[6].scale, 0.76f);
    s.heading.reset();
    heading = builtin_tool_items(s, 6)[10];
    EXPECT_FALSE(heading.on);
    EXPECT_EQ(heading.current, 0);
    EXPECT_EQ(heading.menu[0].command, "");

    s.text_color = "RED";
    EXPECT_EQ(builtin_tool_items(s, 6)[6].current, 1);
    s.text_color = "#ff0000";
    ToolItem color = builtin_tool_items(s, 6)[6];
    EXPECT_EQ(color.current, 10);
    EXPECT_EQ(color.menu.back().label, "#ff0000");
    s.text_color.reset();
    EXPECT_EQ(builtin_tool_items(s, 6)[6].current, -1);
}

TEST(ToolItems, FoldOrder) {
    std::vector<ToolItem> items = builtin_tool_items({}, 6);
    const float full = tool_bar_width(items);
    EXPECT_EQ(ids(fold_into_more(items, full)), ids(items));
    std::vector<ToolItem> folded = fold_into_more(items, full - 1.0f);
    ASSERT_EQ(folded.back().id, "more");
    const std::vector<MenuEntry>& menu = folded.back().menu;
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu[0].label, "More");
    // Folded from the right end of the left zone, listed in bar order.
    EXPECT_EQ(menu.back().label, "Align right");
    // Fold a lot: table, heading and text colour stay, and so does the source switch.
    folded = fold_into_more(items, 0.0f);
    std::vector<std::string> left = ids(folded);
    for (const char* stays : {"text-color", "heading", "table", "source", "more"})
        EXPECT_NE(std::find(left.begin(), left.end(), stays), left.end()) << stays;
    const std::vector<MenuEntry>& all = folded.back().menu;
    EXPECT_EQ(all[1].label, "Undo");
    EXPECT_EQ(all[2].label, "Redo");
    EXPECT_EQ(all.back().label, "Align right");
    EXPECT_EQ(folded.back().order, 531);  // one past the table's order
    // The More button keeps its room: the rest plus 88 fits, or nothing is left to fold.
    folded = fold_into_more(items, full - 1.0f);
    std::vector<ToolItem> rest(folded.begin(), folded.end() - 1);
    EXPECT_LE(tool_bar_width(rest) + 88.0f, full - 1.0f);
}

}  // namespace
}  // namespace tavrik
