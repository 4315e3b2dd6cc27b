// The graph in an editor tab: its command opens a tab that draws the vault's notes and links,
// and a clicked dot opens its note.
#include "app/area/editors/graph_tab.h"

#include <gtest/gtest.h>

#include "app/commands/runner/command_runner.h"
#include "app/tests/app_fixture.h"
#include "ui/views/graph/graph_view.h"

namespace tavrik {
namespace {

struct GraphTabTest : AppFixture {
    CommandGui commands;
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Welcome.md", "# Welcome\n\nSee [[Plan]] and [[Ideas]].\n");
        testing_app::write_file(vault / "Ideas.md", "# Ideas\n\nBack to [[Welcome]].\n");
        build();
        h.gui().log_painted_text = true;
        settle();
    }
    bool painted(std::string_view text) const { return h.painted_rect(text).has_value(); }
    std::string painted_texts() const {
        std::string all;
        for (const PaintedText& t : h.painted_text()) all += "[" + t.text + "] ";
        return all;
    }
};

TEST_F(GraphTabTest, TheOpenCommandShowsTheVaultsNotesAndLinksInATab) {
    run_command_by_id(*app, commands, view_open_command(graph_view_kind.id), 1.0);
    EXPECT_FALSE(app->status.text) << *app->status.text;
    ASSERT_EQ(app->plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app->plugin_view_tabs[0].view_id, "tavrik.graph");
    for (int i = 0; i < 3; ++i) run_frame();
    EXPECT_TRUE(painted("3 notes, 2 links")) << painted_texts();
    // The tab reads as the view is named, not by its id.
    EXPECT_TRUE(painted("Graph")) << painted_texts();
    EXPECT_FALSE(painted("tavrik.graph")) << painted_texts();
}

TEST_F(GraphTabTest, AClickedDotOpensItsNote) {
    run_command_by_id(*app, commands, view_open_command(graph_view_kind.id), 1.0);
    // The layout moves the dots for a while; the label sits just below its dot once it rests.
    auto a_label = [&]() -> std::optional<ImRect> {
        for (const char* name : {"Plan", "Ideas"})
            if (std::optional<ImRect> r = h.painted_rect(name)) return r;
        return std::nullopt;
    };
    std::optional<ImRect> label;
    for (int i = 0; i < 300; ++i) {
        run_frame();
        std::optional<ImRect> now = a_label();
        const bool rests = now && label && now->Min.x == label->Min.x && now->Min.y == label->Min.y;
        label = now;
        if (rests) break;
    }
    ASSERT_TRUE(label) << painted_texts();
    const ImVec2 dot(label->GetCenter().x, label->Min.y - 6.0f);
    h.pointer_move(dot);
    run_frame();
    h.pointer_press(dot);
    run_frame();
    h.pointer_release(dot);
    run_frame();
    run_frame();
    ASSERT_TRUE(app->current_note);
    const std::string opened = app->notes[*app->current_note].path.filename().string();
    EXPECT_TRUE(opened == "Plan.md" || opened == "Ideas.md") << opened;
}

}  // namespace
}  // namespace tavrik
