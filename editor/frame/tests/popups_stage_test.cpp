#include <gtest/gtest.h>

#include "editor/frame/tests/frame_fixture.h"
#include "ui/kit/gui/region.h"

namespace tavrik {
namespace {

using test::FrameFixture;

void focus(FrameFixture& f) {
    const ImRect line = *f.harness.painted_rect("Start");
    f.click(ImVec2(line.Max.x + 200.0f, line.GetCenter().y));
    ASSERT_TRUE(f.editor.focused);
}

void type(FrameFixture& f, const std::string& text) {
    f.harness.type(text);
    f.frame();
    f.frame();
}

TEST(PopupsStage, SlashMenuClosesOnAMissFollowedByASpace) {
    FrameFixture f("Start\n");
    focus(f);
    type(f, " ");
    type(f, "/");
    ASSERT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    type(f, "zzzq");
    EXPECT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    EXPECT_TRUE(f.harness.painted_rect("No block matches that"));
    type(f, " ");
    EXPECT_EQ(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
}

TEST(PopupsStage, SlashMenuHangsUnderTheCaretAndAClickPicks) {
    FrameFixture f("Start\n");
    focus(f);
    type(f, " ");
    type(f, "/");
    type(f, "quo");
    ASSERT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    const auto menu = area_rect(make_id("slash-menu"));
    ASSERT_TRUE(menu);
    const auto title = f.harness.painted_rect("Quote");
    ASSERT_TRUE(title);
    const ImRect line = *f.harness.painted_rect("Start /quo");
    EXPECT_GT(title->Min.y, line.Max.y);
    EXPECT_TRUE(menu->Contains(title->GetCenter()));
    f.click(title->GetCenter());
    EXPECT_TRUE(f.editor.focused);  // the press on the menu kept the focus in the text
    EXPECT_EQ(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    EXPECT_EQ(f.text().find("/quo"), std::string::npos);
    EXPECT_NE(f.text().find(">"), std::string::npos);
}

TEST(PopupsStage, SlashMenuDismissedByAPressElsewhere) {
    FrameFixture f("Start\n\n\n\n\nOther line\n");
    focus(f);
    type(f, " ");
    type(f, "/");
    ASSERT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    f.click(ImVec2(700, 580));
    EXPECT_EQ(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
}

TEST(PopupsStage, LinkMenuClosingRulesAndTheNewNoteRow) {
    {
        FrameFixture f("Start\n");
        focus(f);
        type(f, " [[");
        ASSERT_NE(f.editor.link_menu.phase, LinkMenuPhase::Closed);
        type(f, "ab#");
        EXPECT_EQ(f.editor.link_menu.phase, LinkMenuPhase::Closed);
    }
    {
        FrameFixture f("Start\n");
        focus(f);
        type(f, " [[");
        type(f, std::string(100, 'x'));
        EXPECT_NE(f.editor.link_menu.phase, LinkMenuPhase::Closed);
        type(f, "x");
        EXPECT_EQ(f.editor.link_menu.phase, LinkMenuPhase::Closed);
    }
    {
        FrameFixture f("Start\n");
        focus(f);
        type(f, " [[");
        type(f, "My idea");
        ASSERT_NE(f.editor.link_menu.phase, LinkMenuPhase::Closed);
        const auto row = f.harness.painted_rect("Link to a new note \u201cMy idea\u201d");
        ASSERT_TRUE(row);
        f.click(row->GetCenter());
        EXPECT_EQ(f.text().find("Start [[My idea]]"), 0u);
        EXPECT_EQ(f.editor.link_menu.phase, LinkMenuPhase::Closed);
    }
}

TEST(PopupsStage, TwoCaretsCloseTheMenus) {
    FrameFixture f("Start\n");
    focus(f);
    type(f, " ");
    type(f, "/");
    ASSERT_NE(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
    f.editor.doc.add_selection(Selection::caret(CharIdx(0)));
    f.frame();
    EXPECT_EQ(f.editor.slash_menu.phase, SlashMenuPhase::Closed);
}

}  // namespace
}  // namespace tavrik
