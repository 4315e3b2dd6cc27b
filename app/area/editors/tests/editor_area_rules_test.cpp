// The editor area's small rules: indent steps, note folders, when the editor may take keys,
// where a dragged tab drops, and how wide a view's column is.
#include <gtest/gtest.h>

#include <functional>

#include "app/area/editors/editor_params.h"
#include "app/area/editors/show_editors.h"
#include "app/area/editors/tab_drop.h"
#include "app/process/area_state/view_kinds.h"
#include "app/area/onboarding.h"
#include "app/process/record/app.h"
#include "editor/spelling/word_checker.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

TEST(EditorParams, IndentStepsRoundHalvesUpAndStayWithinOneToEight) {
    const struct {
        bool spaces;
        float width;
        std::optional<std::uint8_t> step;
    } cases[] = {
        {true, 2.5f, 3}, {true, 2.49f, 2}, {true, 12.0f, 8}, {true, 8.5f, 8}, {true, 0.4f, 1},
        {true, -3.0f, 1}, {true, 4.0f, 4},  {false, 4.0f, std::nullopt},   {false, 2.5f, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(indent_step(c.spaces, c.width), c.step) << c.spaces << " " << c.width;
}

TEST(EditorParams, NoteFolderIsTheParentOfANamedPath) {
    const struct {
        const char* path;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"/v/Notes/a.md", "/v/Notes"}, {"/v/a.md", "/v"}, {"/v/..", "/v"}, {"/v/.", "/v"},
        {"/", std::nullopt},           {"a.md", std::nullopt}, {"/v/Notes/", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(note_folder(c.path), c.folder) << c.path;
}

TEST(EditorParams, KeysAreFreeOnlyWhileNoDialogOrOverlayIsOpen) {
    const std::pair<const char*, std::function<void(App&)>> opens[] = {
        {"pending dialog", [](App& a) { a.pending_dialog = dialog_kind::Unlocking{}; }},
        {"plugin dialog", [](App& a) { a.plugin_dialogs.emplace_back(); }},
        {"board export", [](App& a) { a.board_export = BoardExportDialog{}; }},
        {"version compare", [](App& a) { a.version_compare = VersionCompare{}; }},
        {"lightbox", [](App& a) { a.lightbox = LightboxRequest{}; }},
        {"new vault", [](App& a) { a.new_vault = NewVaultDialog{}; }},
        {"settings", [](App& a) { a.settings_window_open = true; }},
        {"replace all", [](App& a) { a.replace_all = ReplaceAllDialog{}; }},
        {"context menu", [](App& a) { a.context_menu = ContextMenu{}; }},
        {"welcome tour", [](App& a) {
             a.onboarding = std::make_shared<Onboarding>();
             a.onboarding->stage.tour = TourState{};
         }},
    };
    App idle;
    EXPECT_TRUE(keys_free(idle));
    for (const auto& [name, open] : opens) {
        App app;
        open(app);
        EXPECT_FALSE(keys_free(app)) << name;
    }
}

TEST(EditorParams, TheSpellerIsLentOnlyToNotesThatMayBeChecked) {
    struct Checker final : WordChecker {
        SpellAnswer check_word(std::string_view) override { return SpellAnswer::Correct; }
        std::uint64_t generation() const override { return 0; }
    } checker;
    Harness h;  // the fonts are the window's
    App app;
    app.settings.indent_spaces = true;
    app.settings.indent_width = 2.5f;
    OpenNote note;
    note.path = "/v/Notes/a.md";
    EditorParams p = note_editor_params(app, note, &checker);
    EXPECT_EQ(p.speller, &checker);
    EXPECT_TRUE(p.indent_spaces);
    EXPECT_EQ(p.indent_width, 3);
    EXPECT_EQ(p.note_folder, "/v/Notes");
    EXPECT_TRUE(p.keys_allowed);

    note.read_only = true;
    p = note_editor_params(app, note, &checker);
    EXPECT_EQ(p.speller, nullptr);
    EXPECT_TRUE(p.read_only);
    note.read_only = false;
    app.settings.spell_check = false;
    app.pending_dialog = dialog_kind::Unlocking{};
    p = note_editor_params(app, note, &checker);
    EXPECT_EQ(p.speller, nullptr);
    EXPECT_FALSE(p.keys_allowed);
}

TEST(TabDrop, ZonesTestTheSidesBeforeTopAndBottom) {
    const ImRect pane(100, 100, 300, 300);  // fractions: (x - 100) / 200
    const struct {
        float fx, fy;
        DropZone zone;
    } cases[] = {
        {0.5f, 0.9f, DropZone::Bottom}, {0.1f, 0.9f, DropZone::Left}, {0.9f, 0.1f, DropZone::Right},
        {0.5f, 0.1f, DropZone::Top},    {0.5f, 0.5f, DropZone::Middle}, {0.21f, 0.5f, DropZone::Left},
        {0.23f, 0.5f, DropZone::Middle}, {0.79f, 0.79f, DropZone::Right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drop_zone(pane, {100 + c.fx * 200, 100 + c.fy * 200}), c.zone) << c.fx << " " << c.fy;
    }
    const auto same = [](ImRect a, ImRect b) { return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y; };
    EXPECT_TRUE(same(drop_hint_rect(pane, DropZone::Left), ImRect(106, 106, 194, 294)));
    EXPECT_TRUE(same(drop_hint_rect(pane, DropZone::Bottom), ImRect(106, 206, 294, 294)));
    EXPECT_TRUE(same(drop_hint_rect(pane, DropZone::Middle), ImRect(106, 106, 294, 294)));
}

TEST(TabDrop, EdgesSplitAndTheMiddleMoves) {
    App app;
    app.groups.groups[0].tabs = {1, 2};
    app.groups.groups[0].current = 2;
    app.next_tab_id = 3;

    drop_tab_on_group(app, 2, 0, DropZone::Bottom, 0);
    ASSERT_EQ(app.groups.groups.size(), 2u);
    const GroupId below = app.groups.groups[1].id;
    EXPECT_EQ(app.groups.groups[1].tabs, std::vector<TabId>{2});
    EXPECT_EQ(app.groups.root.axis, SplitAxis::Column);
    EXPECT_EQ(app.groups.focused, below);

    // Back into the first group's middle: the emptied group goes.
    drop_tab_on_group(app, 2, 0, DropZone::Middle, 0);
    ASSERT_EQ(app.groups.groups.size(), 1u);
    EXPECT_EQ(app.groups.groups[0].tabs, (std::vector<TabId>{1, 2}));
    EXPECT_EQ(app.groups.groups[0].current, 2u);
}

TEST(TabDrop, ASplitOfAGroupsOnlyTabIsRefused) {
    App app;
    app.groups.groups[0].tabs = {1};
    app.groups.groups[0].current = 1;
    drop_tab_on_group(app, 1, 0, DropZone::Right, 5.0);
    EXPECT_EQ(app.status.text, kSplitRefused);
    EXPECT_EQ(app.groups.groups.size(), 1u);
    EXPECT_EQ(app.groups.groups[0].tabs, std::vector<TabId>{1});
}

TEST(ViewColumn, KeepsWithinThePaneAndNeverUnderTheMinimum) {
    const ImRect pane(0, 0, 800, 600);
    const struct {
        ViewWidth width;
        float min_x, max_x;
    } cases[] = {
        {{ViewWidth::Kind::Points, 2000}, 24, 776},
        {{ViewWidth::Kind::Points, 50}, 340, 460},
        {{ViewWidth::Kind::Points, 400}, 200, 600},
        {{ViewWidth::Kind::LineWidth, 0}, 50, 750},  // the line width, 700
        {{ViewWidth::Kind::Full, 0}, 0, 800},
    };
    for (const auto& c : cases) {
        const ImRect r = view_column(pane, c.width, 700.0f);
        EXPECT_FLOAT_EQ(r.Min.x, c.min_x);
        EXPECT_FLOAT_EQ(r.Max.x, c.max_x);
        EXPECT_FLOAT_EQ(r.GetHeight(), 600.0f);
    }
}

}  // namespace
}  // namespace tavrik
