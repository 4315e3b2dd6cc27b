// The frame's formatting bar (its fade, the table and colour items it hands back), the update
// looks it schedules, and the side panels the program draws among the plugins'.

#include <gtest/gtest.h>

#include <imgui.h>

#include "app/frame/stages/formatting_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/side_panel_stage.h"
#include "app/frame/regions/window_regions.h"
#include "app/plugins/plugin_surfaces.h"
#include "app/tests/app_fixture.h"
#include "core/vault/state_writer.h"
#include "ui/shell/chrome/side_panel.h"

namespace tavrik {
namespace {

TEST(FormattingBarItems, TableSizesAreReadOrRefused) {
    struct Case {
        const char* item;
        std::optional<TableSize> size;
    };
    const Case cases[] = {
        {"table.new:3x4", TableSize{3, 4}},
        {"table.new:+2x+5", TableSize{2, 5}},
        {"table.new:0x0", TableSize{1, 1}},  // below 1 counts as 1
        {"table.new:3x", std::nullopt},
        {"table.new:x4", std::nullopt},
        {"table.new:-1x2", std::nullopt},
        {"table.new:3x4x1", std::nullopt},
        {"table.new:3 x 4", std::nullopt},
        {"table.new:++3x4", std::nullopt},
        {"heading_1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(table_item_size(c.item), c.size) << c.item;
}

TEST(FormattingBarItems, TheBarFadesBySettingPopupAndIdleTime) {
    EXPECT_EQ(bar_target_opacity(FormattingBar::Never, false, 100.0), 0.0f);
    EXPECT_EQ(bar_target_opacity(FormattingBar::Always, false, 0.0), 1.0f);
    EXPECT_EQ(bar_target_opacity(FormattingBar::Always, true, 100.0), 0.0f);  // the editor holds a popup
    EXPECT_EQ(bar_target_opacity(FormattingBar::WhileIdle, false, 0.1), 0.0f);
    EXPECT_EQ(bar_target_opacity(FormattingBar::WhileIdle, false, 0.35), 0.0f);  // not yet at exactly 0.35
    EXPECT_EQ(bar_target_opacity(FormattingBar::WhileIdle, false, 0.36), 1.0f);
}

struct FrameTools : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
        run_frame();
        ASSERT_TRUE(app->current_note);
    }
    OpenNote& note() { return app->notes[*app->current_note]; }
    std::string text() { return note().editor.doc.rope().to_string(); }
    GroupId group() { return focused_group(app->groups).id; }
};

TEST_F(FrameTools, TheFrameDrawsTheBarOverTheNoteUnlessTurnedOff) {
    const Id bold = id_with(id_with(make_id("formatting-bar"), "tool"), "bold");
    app->settings.formatting_bar = FormattingBar::Always;
    for (int i = 0; i < 3; ++i) run_frame();
    EXPECT_NE(h.gui().access_tree().find(bold), nullptr) << "the bar's bold tool was not drawn";
    app->settings.formatting_bar = FormattingBar::Never;
    run_frame();
    run_frame();
    EXPECT_EQ(h.gui().access_tree().find(bold), nullptr);
}

// The bar's state is kept between frames: it must follow an edit, a caret moved and an undo.
TEST_F(FrameTools, TheBarsStateFollowsTheTextTheCaretAndTheHistory) {
    const Id bold = id_with(id_with(make_id("formatting-bar"), "tool"), "bold");
    app->settings.formatting_bar = FormattingBar::Always;
    const auto bold_on = [&] {
        for (int i = 0; i < 3; ++i) run_frame();
        const AccessNode* node = h.gui().access_tree().find(bold);
        return node && node->toggled.value_or(false);
    };
    Document& doc = note().editor.doc;
    doc.set_selection(Selection::caret(doc.len_chars()));
    doc.insert_text("\n\nplain **bold** end");
    const std::size_t end = doc.len_chars().value;
    ASSERT_FALSE(bold_on());
    doc.set_selection(Selection::caret(CharIdx(end - std::string_view("ld** end").size())));
    EXPECT_TRUE(bold_on()) << "the caret moved into bold text";
    doc.set_selection(Selection::caret(CharIdx(end)));
    EXPECT_FALSE(bold_on()) << "the caret moved out of it";
    // The text changed under a caret that stays where it was: "e|nd" becomes "bol|d".
    const Selection caret = Selection::caret(CharIdx(end - 2));
    doc.set_selection(caret);
    ASSERT_FALSE(bold_on());
    const std::size_t tail = std::string_view("**bold** end").size();
    doc.apply_edit({TextChange{"end **bold**", CharIdx(end - tail), CharIdx(end)}}, {caret}, StepKind::other);
    EXPECT_TRUE(bold_on()) << "the text under the caret made bold";
    ASSERT_TRUE(doc.undo());
    doc.set_selection(caret);
    EXPECT_FALSE(bold_on()) << "that undone";
}

TEST_F(FrameTools, TableItemsInsertATableAndBadOnesNothing) {
    const std::string before = text();
    run_bar_item(*app, group(), "table.new:3x-4", 1.0);
    EXPECT_EQ(text(), before);
    run_bar_item(*app, group(), "table.new:2x3", 1.0);
    const std::string after = text();
    ASSERT_NE(after, before);
    // A header row, its delimiter row and two body rows, each with three cells.
    std::size_t rows = 0;
    std::size_t pos = 0;
    while ((pos = after.find("\n|", pos)) != std::string::npos) {
        ++rows;
        ++pos;
    }
    EXPECT_GE(rows, 3u) << after;
    EXPECT_NE(after.find("| --- | --- | --- |"), std::string::npos) << after;
    EXPECT_TRUE(app->focus_editor_request);
}

TEST_F(FrameTools, ColourItemsColourTheSelectionButNotAReadOnlyNote) {
    Document& doc = note().editor.doc;
    const std::string before = text();
    const std::string title = before.substr(2, before.find('\n') - 2);  // the heading's words
    doc.set_selection(Selection{CharIdx(2), CharIdx(2 + title.size()), std::nullopt});
    run_bar_item(*app, group(), "text-color:red", 1.0);
    EXPECT_NE(text(), before);
    EXPECT_NE(text().find(title), std::string::npos) << text();
    EXPECT_EQ(doc.color_at_cursor(), std::optional<std::string>("red")) << text();

    const std::string coloured = text();
    note().read_only = true;
    run_bar_item(*app, group(), "text-color:blue", 1.0);
    run_bar_item(*app, group(), "table.new:2x2", 1.0);
    EXPECT_EQ(text(), coloured);
}

TEST_F(FrameTools, APanelNobodyRegisteredIsNotShown) {
    toggle_plugin_panel(*app, "tasks");
    EXPECT_FALSE(app->shown_panel);
    toggle_plugin_panel(*app, "outline");
    EXPECT_EQ(app->shown_panel, std::optional<std::string>("outline"));
}

// Hiding a panel and running a command for the user mark the layout changed; the frame's end
// saves the workspace once and clears the mark. Showing a panel leaves it alone.
TEST_F(FrameTools, ALayoutChangeSavesTheWorkspaceAtTheFramesEnd) {
    settle();
    const std::filesystem::path workspace = vault / ".tavrik" / "workspace";
    ASSERT_TRUE(std::filesystem::exists(workspace));
    toggle_plugin_panel(*app, "outline");
    EXPECT_FALSE(app->layout_changed);
    toggle_plugin_panel(*app, "outline");
    EXPECT_TRUE(app->layout_changed);
    ASSERT_TRUE(wait_for_state_writes());
    std::filesystem::remove(workspace);
    run_frame();
    EXPECT_FALSE(app->layout_changed);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_TRUE(std::filesystem::exists(workspace));

    run_command_remembered(*app, "panel.toggle.outline", 1.0);
    EXPECT_TRUE(app->layout_changed);
    run_frame();
    EXPECT_FALSE(app->layout_changed);
}

TEST_F(FrameTools, PanelsTheProgramDrawsAmongThePluginsShowTheirDrawing) {
    int shown = 0;
    int impostor = 0;
    register_drawn_panel(*app, PanelKind{"tasks", "Tasks", Icon{}, "panel.toggle.tasks", std::string("tasks-plugin")},
                         [&shown](App&) {
                             ++shown;
                             ImGui::TextUnformatted("Drawn tasks");
                         });
    // A plugin's panel can't take the place of one of the application's panels.
    register_drawn_panel(*app, PanelKind{"outline", "Not the outline", Icon{}, "panel.toggle.x", std::string("x")},
                         [&impostor](App&) {
                             ++impostor;
                             ImGui::TextUnformatted("Not the outline");
                         });
    toggle_plugin_panel(*app, "tasks");
    ASSERT_EQ(app->shown_panel, std::optional<std::string>("tasks"));
    run_frame();
    EXPECT_GE(shown, 1);
    toggle_plugin_panel(*app, "outline");
    run_frame();
    EXPECT_EQ(app->shown_panel, std::optional<std::string>("outline"));
    EXPECT_EQ(impostor, 0);
    // Registered again without a drawing, the panel shows its plugin's view instead.
    register_drawn_panel(*app, PanelKind{"tasks", "Tasks", Icon{}, "panel.toggle.tasks", std::string("tasks-plugin")},
                         nullptr);
    ASSERT_EQ(plugin_panels(*app).size(), 2u);
    toggle_plugin_panel(*app, "tasks");
    const int before = shown;
    run_frame();
    EXPECT_EQ(shown, before);
}

}  // namespace
}  // namespace tavrik
