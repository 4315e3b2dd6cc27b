#include <gtest/gtest.h>

#include "ui/shell/status/status_bar.h"
#include "ui/views/view_parts/view_part.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class StatusBarTest : public KitTest {
protected:
    std::optional<std::string> draw(const std::optional<StatusBarInfo>& info) {
        std::optional<std::string> got;
        frame([&] { got = note_status_badge(kit, bar, info); });
        return got;
    }
    bool painted(std::string_view text) { return h.painted_rect(text).has_value(); }
    ImRect bar{0, 570, 800, 596};
};

TEST_F(StatusBarTest, NothingInFrontIsOnlyTheBackground) {
    draw(std::nullopt);
    EXPECT_TRUE(h.painted_text().empty());
    // With no note open, a status message shows but no count and no caret.
    StatusBarInfo info;
    info.message = "Reloaded the vault";
    info.nothing_open = true;
    draw(info);
    EXPECT_TRUE(painted("Reloaded the vault"));
    EXPECT_FALSE(painted("0 words"));
    EXPECT_FALSE(painted("Ln 0, Col 0"));
    EXPECT_FALSE(painted("Saved")) << "nothing is open to be saved";
}

TEST_F(StatusBarTest, NoteItems) {
    StatusBarInfo info;
    info.path = "Projects/plans/today.md";
    info.edited = true;
    info.saving = true;
    info.words = 221;
    info.caret_line = 3;
    info.caret_column = 7;
    info.selected = 5;
    info.cursor_count = 1;
    draw(info);
    EXPECT_TRUE(painted("Saving"));
    EXPECT_FALSE(painted("Edited"));
    EXPECT_TRUE(painted("221 words"));
    EXPECT_TRUE(painted("Ln 3, Col 7  (5 selected)"));
    EXPECT_FALSE(painted("1 cursors"));
    EXPECT_TRUE(painted("Projects"));
    EXPECT_TRUE(painted("plans"));
    EXPECT_TRUE(painted("today"));
    // The breadcrumb reads left to right.
    EXPECT_LT(h.painted_rect("Projects")->Min.x, h.painted_rect("today")->Min.x);
    info.read_only = true;
    info.cursor_count = 2;
    draw(info);
    EXPECT_TRUE(painted("Only to read"));
    EXPECT_TRUE(painted("2 cursors"));
}

TEST_F(StatusBarTest, NoticesPillRunsItsCommand) {
    StatusBarInfo info;
    info.path = "a.md";
    info.notices_command = "toggle_notices";
    info.notice_count = 120;
    info.notice_color = theme.warning;
    draw(info);
    std::optional<ImRect> pill = h.painted_rect("99+");
    ASSERT_TRUE(pill);
    std::optional<std::string> got;
    click(pill->GetCenter(), [&] { got = note_status_badge(kit, bar, info); });
    EXPECT_EQ(got, "toggle_notices");
}

TEST_F(StatusBarTest, BoardShowsContentsAndZoomOnly) {
    StatusBarInfo info;
    info.path = "boards/plan.canvas";
    info.board = BoardStatus{1, 0, 1.25f};
    info.notices_command = "toggle_notices";
    info.notice_count = 3;
    info.saving = true;
    draw(info);
    EXPECT_TRUE(painted("1 card, 0 arrows"));
    EXPECT_TRUE(painted("125%"));
    EXPECT_TRUE(painted("Saved"));
    EXPECT_FALSE(painted("3"));
    EXPECT_FALSE(painted("Ln 0, Col 0"));
    EXPECT_TRUE(painted("plan"));
}

TEST_F(StatusBarTest, RightPluginItemsStopAtFortyPercent) {
    StatusBarInfo info;
    info.path = "notes/x.txt";
    info.line_count = 1;
    for (int i = 0; i < 30; ++i) {
        BarStatusItem item;
        item.id = "p." + std::to_string(i);
        item.text = "item number " + std::to_string(i);
        item.right = true;
        item.order = i;
        item.command = "run." + std::to_string(i);
        info.items.push_back(item);
    }
    draw(info);
    EXPECT_TRUE(painted("1 line"));
    EXPECT_TRUE(painted("x.txt"));
    EXPECT_TRUE(painted("item number 29"));  // highest order nearest the built-in items
    EXPECT_FALSE(painted("item number 0"));
    float leftmost = 800.0f;
    for (const PaintedText& p : h.painted_text())
        if (p.text.rfind("item number", 0) == 0) leftmost = std::min(leftmost, p.rect.Min.x);
    // The last one drawn may reach past the mark; none starts after the mark was passed.
    EXPECT_GT(leftmost, 0.4f * 800.0f - 120.0f);
    std::optional<ImRect> item = h.painted_rect("item number 29");
    std::optional<std::string> got;
    click(item->GetCenter(), [&] { got = note_status_badge(kit, bar, info); });
    EXPECT_EQ(got, "run.29");
}

TEST_F(StatusBarTest, MessageShortensTheBreadcrumbButKeepsRoom) {
    StatusBarInfo info;
    info.path = "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z.md";
    draw(info);
    const std::size_t without = h.painted_text().size();
    info.message = "Copied the link";
    draw(info);
    EXPECT_TRUE(painted("Copied the link"));
    EXPECT_TRUE(painted("a"));
    EXPECT_LT(h.painted_text().size(), without + 1);
}

TEST_F(StatusBarTest, AnItemsHoverCardDrawsItsView) {
    StatusBarInfo info;
    info.path = "notes/x.md";
    BarStatusItem item;
    item.id = "demo/sync";
    item.text = "Synced";
    item.right = true;
    item.card = std::make_shared<const ViewPart>(parse_view(PlainData(ValueList{"Last sync 2 minutes ago"})));
    item.card_plugin = "demo";
    info.items.push_back(item);
    draw(info);
    const ImRect synced = h.painted_rect("Synced").value();
    h.pointer_move(synced.GetCenter());
    for (int i = 0; i < 12; ++i) {
        h.advance(0.1);
        draw(info);
    }
    EXPECT_TRUE(painted("Last sync 2 minutes ago"));
}

TEST(StatusColor, HexOrThemeKey) {
    Theme t = Theme::base_dark();
    EXPECT_EQ(status_color(t, std::string("accent")), t.accent);
    EXPECT_EQ(status_color(t, std::string("#ff0000")), Color32::rgb(255, 0, 0));
    EXPECT_EQ(status_color(t, std::string("no-such-key")), std::nullopt);
    EXPECT_EQ(status_color(t, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tavrik
