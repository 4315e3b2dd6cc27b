// Waypoints: inserted into notes and folder notes, and rewritten when their folder changes.
#include "app/notes/note_ops/waypoints.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

TEST(Waypoints, TheListOfAFolder) {
    OpsVault v(Files{{"F/Index.md", "# Index\n"},
                     {"F/A.md", "a\n"},
                     {"F/B.md", "---\ntitle: Bee\n---\nb\n"},
                     {"F/C/C.md", "c\n"},
                     {"F/C/D.md", "d\n"},
                     {"F/pic.png", "p"},
                     {"Other/A.md", "other a\n"}});
    EXPECT_EQ(waypoint_list_for(v.app, v.root / "F/Index.md"),
              "- **[[C]]**\n\t- [[D]]\n- [[A]]\n- [[B|Bee]]\n");
}

TEST(Waypoints, InsertedOnceAndKeptCurrent) {
    OpsVault v(Files{{"F/Index.md", "Intro\n```\n%% Waypoint %%\n```\n"}, {"F/A.md", "a\n"}});
    open_document(v.app, v.root / "F/Index.md", true, {}, 0);
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.rope().len_chars()));
    add_waypoint(v.app, 0);  // the fenced placeholder does not count
    EXPECT_EQ(doc.rope().to_string(),
              "Intro\n```\n%% Waypoint %%\n```\n%% Begin Waypoint %%\n- [[A]]\n%% End Waypoint %%");
    add_waypoint(v.app, 0);
    EXPECT_EQ(v.app.status.text, "This note has a waypoint already");

    // A new note in the folder: the closed note with a placeholder is written, the open one edited.
    v.note("F/New.md", "n\n");
    v.note("F/Other.md", "%% Waypoint %%\n");
    v.rescan();
    update_waypoints(v.app, std::nullopt);
    update_waypoints(v.app, v.root / "F/Index.md");
    EXPECT_EQ(v.text("F/Other.md"), "%% Begin Waypoint %%\n- [[A]]\n- [[Index]]\n- [[New]]\n%% End Waypoint %%\n");
    EXPECT_NE(doc.rope().to_string().find("- [[A]]\n- [[New]]\n- [[Other]]\n%% End"), std::string::npos)
        << doc.rope().to_string();
    const std::string written = v.text("F/Other.md");
    update_waypoints(v.app, v.root / "F/Other.md");
    EXPECT_EQ(v.text("F/Other.md"), written);
}

TEST(Waypoints, ReadOnlyTabsAreLeftAloneAndNamed) {
    OpsVault v(Files{{"F/Index.md", "%% Waypoint %%\n"}, {"F/A.md", "a\n"}});
    open_document(v.app, v.root / "F/Index.md", true, OpenOptions{std::nullopt, true}, 0);
    ASSERT_TRUE(v.app.notes[0].read_only);
    EXPECT_EQ(update_waypoints(v.app, v.root / "F/Index.md"), std::vector<std::string>{"Index"});
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "%% Waypoint %%\n");
    EXPECT_FALSE(v.app.notes[0].unsaved());
    EXPECT_EQ(v.text("F/Index.md"), "%% Waypoint %%\n");
}

TEST(Waypoints, FolderNotes) {
    OpsVault v(Files{{"Projects/a.md", "a\n"}, {"Ideas/Ideas.md", "# Ideas\n"}, {"Ideas/x.md", "x\n"}});
    make_waypoint_folder_note(v.app, v.root / "Projects", 0);
    EXPECT_EQ(v.text("Projects/Projects.md"), "# Projects\n\n%% Waypoint %%\n");
    make_waypoint_folder_note(v.app, v.root / "Ideas", 0);
    const auto index = note_index_of_path(v.app, v.root / "Ideas/Ideas.md");
    ASSERT_TRUE(index);
    EXPECT_EQ(v.app.notes[*index].editor.doc.rope().to_string(),
              "# Ideas\n%% Begin Waypoint %%\n- [[x]]\n%% End Waypoint %%");
    make_waypoint_folder_note(v.app, v.root / "Ideas", 0);
    EXPECT_EQ(v.app.status.text, "“Ideas” has a waypoint already");
}

}  // namespace
}  // namespace tavrik
