// The file tree's open folders and the session's collapsed ones are one state: a note brought
// to the front opens the folders above it, a folder closed in the tree is written as collapsed
// and stays closed after a restart, a folder renamed keeps what was open in it, and another
// vault's tree starts from that vault's own tabs.

#include <gtest/gtest.h>

#include "app/commands/runner/note_actions.h"
#include "app/frame/regions/region_layout.h"
#include "app/frame/regions/regions_state.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/waypoints.h"
#include "app/notes/quit.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/tests/app_fixture.h"
#include "app/vaults/tree/tree_moves.h"
#include "app/vaults/tree/tree_rename.h"

namespace tavrik {
namespace {

struct TreeFoldersFixture : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Projects" / "Q1" / "Goals.md", "# Goals\n");
        testing_app::write_file(vault / "Daily" / "Today.md", "# Today\n");
        testing_app::write_file(vault / "Ideas" / "Spark.md", "# Spark\n");
        start();
    }
    void start() {
        build();
        settle();
        run_frame();
    }
    // Quits as the window does and starts again on the same vault and configuration home.
    void restart() {
        on_exit(*app);
        app.reset();
        ASSERT_TRUE(wait_for_state_writes());
        reset_startup_index_for_tests();
        start();
    }
    // A row of the tree painted in the last frame (the status line names the note's folders too).
    std::optional<ImRect> tree_row(std::string_view label) const {
        const std::optional<ImRect> tree =
            window_regions(focused_facts().inner_size, app->sidebar_width, 0.0f).sidebar;
        for (const PaintedText& t : h.painted_text())
            if (t.text == label && tree && tree->Contains(t.rect)) return t.rect;
        return std::nullopt;
    }
    void click_row(std::string_view label) {
        const std::optional<ImRect> at = tree_row(label);
        ASSERT_TRUE(at) << label;
        h.advance(1.0);  // never the second click of a double click
        WindowFrame frame;
        frame.facts = focused_facts();
        h.click(at->GetCenter(), [&] { update(*app, h.gui(), frame); });
        run_frame();
    }
    bool open_in_tree(const char* folder) {
        return regions_state(*app).sidebar.open_folders.contains((vault / folder).string());
    }
    std::set<std::string> open_folders() {
        const OrderedPaths& open = regions_state(*app).sidebar.open_folders;
        return {open.begin(), open.end()};
    }
    std::string current_name() const {
        return app->current_note ? app->notes[*app->current_note].path.filename().string() : std::string();
    }
};

TEST_F(TreeFoldersFixture, ANoteBroughtToTheFrontOpensTheFoldersAboveIt) {
    struct Case {
        const char* label;
        void (*bring)(App&, const std::filesystem::path& vault);
        std::vector<const char*> folders;
        const char* row;  // a row inside the innermost folder
    };
    const std::vector<Case> cases = {
        {"quick open or a link",
         [](App& a, const std::filesystem::path& v) { open_document(a, v / "Projects/Q1/Goals.md", true, {}, 1.0); },
         {"Projects", "Projects/Q1"}, "Goals"},
        {"a folder note made",
         [](App& a, const std::filesystem::path& v) { create_folder_note(a, v / "Daily", 1.0); }, {"Daily"}, "Today"},
        {"a waypoint's folder note",
         [](App& a, const std::filesystem::path& v) { make_waypoint_folder_note(a, v / "Ideas", 1.0); }, {"Ideas"},
         "Spark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* folder : c.folders) {
            ASSERT_FALSE(open_in_tree(folder)) << folder;
            app->sidebar_collapsed.insert(folder);
        }
        ASSERT_FALSE(tree_row(c.row));
        c.bring(*app, vault);
        run_frame();
        run_frame();
        for (const char* folder : c.folders) {
            EXPECT_TRUE(open_in_tree(folder)) << folder;
            EXPECT_FALSE(app->sidebar_collapsed.contains(folder)) << folder;
        }
        EXPECT_TRUE(tree_row(c.row));
        EXPECT_FALSE(regions_state(*app).sidebar.reveal_target) << "bringing a note forward does not scroll the tree";
    }
}

TEST_F(TreeFoldersFixture, FoldersClosedInTheTreeAreTheCollapsedOnes) {
    open_document(*app, vault / "Projects/Q1/Goals.md", true, {}, 1.0);
    run_frame();
    ASSERT_TRUE(tree_row("Goals"));
    click_row("Projects");
    EXPECT_FALSE(open_in_tree("Projects"));
    EXPECT_EQ(app->sidebar_collapsed, std::set<std::string>{"Projects"});
    click_row("Projects");
    EXPECT_TRUE(open_in_tree("Projects"));
    EXPECT_TRUE(app->sidebar_collapsed.empty());
    // "Close every folder" closes both.
    regions_state(*app).sidebar.open_folders.clear();
    run_frame();
    EXPECT_EQ(app->sidebar_collapsed, (std::set<std::string>{"Projects", "Projects/Q1"}));
}

// The note in front comes back after a restart: the folders above it open, except those the
// person closed, which the session names.
TEST_F(TreeFoldersFixture, AFolderClosedInTheTreeStaysClosedAfterARestart) {
    open_document(*app, vault / "Projects/Q1/Goals.md", true, {}, 1.0);
    run_frame();
    restart();
    ASSERT_EQ(current_name(), "Goals.md");
    EXPECT_TRUE(open_in_tree("Projects"));
    EXPECT_TRUE(open_in_tree("Projects/Q1"));
    EXPECT_TRUE(tree_row("Goals"));

    click_row("Projects");
    ASSERT_FALSE(tree_row("Q1"));
    restart();
    ASSERT_EQ(current_name(), "Goals.md");
    EXPECT_FALSE(open_in_tree("Projects"));
    EXPECT_FALSE(tree_row("Q1"));
    EXPECT_EQ(app->sidebar_collapsed, std::set<std::string>{"Projects"});
    const std::string session = testing_app::read_file(homes.config_home() / "session");
    EXPECT_NE(session.find("\nsidebar_collapsed\tProjects\n"), std::string::npos) << session;

    // Opened again, it shows the folder inside it as the note left it: open.
    click_row("Projects");
    EXPECT_TRUE(tree_row("Goals"));
    EXPECT_TRUE(app->sidebar_collapsed.empty());
}

// Renamed, a folder shows open under its new name, and so do the open folders inside it; a
// folder closed inside it stays closed, now and after a restart. Until the rescan the rename
// started lands, the rows under the old name stay as they were.
TEST_F(TreeFoldersFixture, AFolderRenamedInTheTreeKeepsWhatWasOpenInIt) {
    open_document(*app, vault / "Projects/Q1/Goals.md", true, {}, 1.0);
    run_frame();
    ASSERT_TRUE(tree_row("Goals"));

    sidebar_item_action(*app, vault / "Projects", "Work", h.time());
    ASSERT_TRUE(std::filesystem::exists(vault / "Work/Q1/Goals.md"));
    run_frame();
    EXPECT_TRUE(tree_row("Projects"));
    EXPECT_TRUE(tree_row("Goals"));
    rescan_vault(*app, std::nullopt, std::nullopt, h.time());
    run_frame();
    ASSERT_TRUE(tree_row("Work"));
    EXPECT_TRUE(open_in_tree("Work"));
    EXPECT_TRUE(open_in_tree("Work/Q1"));
    EXPECT_FALSE(open_in_tree("Projects"));
    EXPECT_TRUE(tree_row("Goals"));
    EXPECT_TRUE(app->sidebar_collapsed.empty()) << "the old name is not taken for a folder closed";

    click_row("Q1");
    ASSERT_FALSE(tree_row("Goals"));
    sidebar_item_action(*app, vault / "Work", "Plans", h.time());
    rescan_vault(*app, std::nullopt, std::nullopt, h.time());
    run_frame();
    EXPECT_TRUE(open_in_tree("Plans"));
    EXPECT_FALSE(open_in_tree("Plans/Q1"));
    EXPECT_TRUE(tree_row("Q1"));
    EXPECT_FALSE(tree_row("Goals"));
    EXPECT_EQ(app->sidebar_collapsed, std::set<std::string>{"Plans/Q1"});
    restart();
    ASSERT_EQ(current_name(), "Goals.md");
    EXPECT_TRUE(open_in_tree("Plans"));
    EXPECT_FALSE(open_in_tree("Plans/Q1"));
}

// Moved into another folder, an open folder stays open there, and so does what was open in it.
TEST_F(TreeFoldersFixture, AFolderMovedInTheTreeKeepsWhatWasOpenInIt) {
    open_document(*app, vault / "Projects/Q1/Goals.md", true, {}, 1.0);
    run_frame();
    ASSERT_TRUE(move_to_vault_top(*app, vault / "Projects", vault / "Ideas", h.time()));
    rescan_vault(*app, std::nullopt, std::nullopt, h.time());
    run_frame();
    EXPECT_TRUE(open_in_tree("Ideas/Projects"));
    EXPECT_TRUE(open_in_tree("Ideas/Projects/Q1"));
    EXPECT_FALSE(open_in_tree("Projects"));
    EXPECT_TRUE(tree_row("Goals"));
}

// The tree of a vault switched to opens the folders above the notes its own workspace brings
// back and none of the last vault's, those the person opened there included.
TEST_F(TreeFoldersFixture, AnotherVaultsTreeStartsFromItsOwnTabs) {
    const std::filesystem::path other = homes.root / "other";
    testing_app::write_file(other / "Notes" / "Deep" / "Leaf.md", "# Leaf\n");
    open_document(*app, vault / "Projects/Q1/Goals.md", true, {}, 1.0);
    run_frame();
    click_row("Ideas");
    ASSERT_TRUE(open_in_tree("Ideas"));

    switch_vault(*app, other, h.time());
    settle();
    run_frame();
    ASSERT_EQ(app->vault_path, other);
    EXPECT_EQ(open_folders(), std::set<std::string>{});
    open_document(*app, other / "Notes/Deep/Leaf.md", true, {}, h.time());
    run_frame();
    EXPECT_EQ(open_folders(), (std::set<std::string>{(other / "Notes").string(), (other / "Notes/Deep").string()}));

    switch_vault(*app, vault, h.time());
    settle();
    run_frame();
    ASSERT_EQ(current_name(), "Goals.md");
    EXPECT_EQ(open_folders(), (std::set<std::string>{(vault / "Projects").string(), (vault / "Projects/Q1").string()}));
    EXPECT_TRUE(tree_row("Goals"));
    EXPECT_FALSE(tree_row("Spark"));
}

}  // namespace
}  // namespace tavrik
