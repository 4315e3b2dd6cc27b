// Item actions of the context menus: folder notes, opening with the system's program, tabs
// moved between groups and split off, panels, notices and tags.
#include "app/commands/runner/note_actions.h"

#include <gtest/gtest.h>

#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/frame/overlays/run_note_action.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

namespace na = note_action;
using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

struct ActionsVault {
    OpsVault v;
    CommandGui gui;
    explicit ActionsVault(const Files& files) : v(files) {}
    void run(ItemAction action) { run_item_action(v.app, gui, action, 1.0); }
    TabId tab_of(const std::string& name) {
        for (const OpenNote& note : v.app.notes)
            if (note.path == v.root / name) return note.tab_id;
        return 0;
    }
};

TEST(NoteActions, CreateFolderNoteOpensItWithItsHeadingAndTheFolderOpen) {
    ActionsVault f(Files{{"Ideas/x.md", "x\n"}});
    f.v.app.sidebar_collapsed = {"Ideas", "Other"};
    f.run(na::CreateFolderNote{f.v.root / "Ideas"});
    EXPECT_EQ(f.v.text("Ideas/Ideas.md"), "# Ideas\n\n");
    ASSERT_TRUE(f.v.app.current_note);
    EXPECT_EQ(f.v.app.notes[*f.v.app.current_note].path, f.v.root / "Ideas/Ideas.md");
    EXPECT_EQ(f.v.app.sidebar_collapsed, std::set<std::string>{"Other"});
    // Made again: the name is taken, so the next free one.
    f.run(na::CreateFolderNote{f.v.root / "Ideas"});
    EXPECT_EQ(f.v.text("Ideas/Ideas.md"), "# Ideas\n\n");
}

TEST(NoteActions, OpenWithTheSystemAsksBeforeProgramsAndNeedsARealFile) {
    ActionsVault f(Files{{"report.pdf", "%PDF"}, {"tool.sh", "#!/bin/sh\n"}});
    f.run(na::OpenWith{f.v.root / "report.pdf", std::nullopt});
    ASSERT_EQ(f.v.shell->calls().size(), 1u);
    EXPECT_EQ(f.v.shell->calls()[0], (RecordingShell::Call{"file", (f.v.root / "report.pdf").string(), false}));

    f.run(na::OpenWith{f.v.root / "tool.sh", std::nullopt});
    EXPECT_EQ(f.v.shell->calls().size(), 1u);
    ASSERT_TRUE(f.v.app.pending_dialog);
    const auto* asked = std::get_if<dialog_kind::OpenOutside>(&*f.v.app.pending_dialog);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->program);
    EXPECT_EQ(asked->text, (f.v.root / "tool.sh").string());

    // A named opener from a plugin is never found in this build: nothing happens.
    f.v.app.pending_dialog.reset();
    f.run(na::OpenWith{f.v.root / "report.pdf", std::string("Viewer")});
    EXPECT_EQ(f.v.shell->calls().size(), 1u);
    EXPECT_FALSE(f.v.app.pending_dialog);

    // A vault kept in memory has no file another program could open.
    App memory;
    memory.vault_path = "/in-memory";
    memory.fs = std::shared_ptr<MemFs>(MemFs::empty());
    (void)memory.fs->write("report.pdf", "%PDF");
    auto shell = std::make_shared<RecordingShell>();
    memory.shell = shell;
    run_item_action(memory, f.gui, na::OpenWith{"/in-memory/report.pdf", std::nullopt}, 1.0);
    EXPECT_TRUE(shell->calls().empty());
    EXPECT_EQ(memory.status.text, "\u201creport\u201d is inside this vault, so another app can't open it");
}

TEST(NoteActions, TabsMoveToTheNextGroupAndSplitOff) {
    ActionsVault f(Files{{"a.md", "a\n"}, {"b.md", "b\n"}, {"c.md", "c\n"}});
    for (const char* name : {"a.md", "b.md", "c.md"}) open_document(f.v.app, f.v.root / name, true, {}, 0);
    const TabId a = f.tab_of("a.md"), b = f.tab_of("b.md"), c = f.tab_of("c.md");
    ASSERT_EQ(group_ids_in_order(f.v.app.groups).size(), 1u);
    // A single group: the tab stays where it is.
    f.run(na::MoveToNextGroup{b});
    EXPECT_EQ(group_ids_in_order(f.v.app.groups).size(), 1u);

    f.run(na::Split{c, false});
    const std::vector<GroupId> groups = group_ids_in_order(f.v.app.groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(group_of_tab(f.v.app.groups, c), groups[1]);
    // To the next group, at its end; from the last group back to the first.
    f.run(na::MoveToNextGroup{a});
    EXPECT_EQ(group_of_tab(f.v.app.groups, a), groups[1]);
    EXPECT_EQ(find_group(f.v.app.groups, groups[1])->tabs.back(), a);
    f.run(na::MoveToNextGroup{a});
    EXPECT_EQ(group_of_tab(f.v.app.groups, a), groups[0]);

    // A group of one tab can't give it away.
    f.run(na::Split{c, true});
    EXPECT_EQ(f.v.app.status.text, "A split needs a note on each side: open another one first");
}

TEST(NoteActions, PanelsNoticesAndTags) {
    ActionsVault f(Files{{"a.md", "a\n"}});
    f.v.app.settings.pinned_panels = {"properties", "links", "outline"};
    f.run(na::PinPanel{"links", false});
    EXPECT_EQ(f.v.app.settings.pinned_panels, (std::vector<std::string>{"properties", "outline"}));
    f.run(na::PinPanel{"properties", true});
    EXPECT_EQ(f.v.app.settings.pinned_panels, (std::vector<std::string>{"outline", "properties"}));

    f.run(na::MuteNotices{true});
    EXPECT_TRUE(f.v.app.settings.quiet_notices);
    f.run(na::MuteNotices{false});
    EXPECT_FALSE(f.v.app.settings.quiet_notices);

    f.run(na::NotesTagged{"project/alpha"});
    ASSERT_TRUE(f.v.app.palette);
    EXPECT_EQ(f.v.app.palette->query, "#project/alpha ");
    EXPECT_EQ(f.v.app.palette->selected, 0u);

    f.run(na::AskDeletePermanently{f.v.root / "a.md"});
    ASSERT_TRUE(f.v.app.pending_dialog);
    EXPECT_EQ(std::get<dialog_kind::DeletePermanently>(*f.v.app.pending_dialog).paths,
              std::vector<std::filesystem::path>{f.v.root / "a.md"});
}

// Menu entries carry item actions as NoteActions; picked, they run as the item action does.
TEST(NoteActions, AMenuEntrysItemActionRunsAndSaysSo) {
    ActionsVault f(Files{{"Plan.md", "p\n"}});
    const std::filesystem::path plan = f.v.root / "Plan.md";
    run_note_action(f.v.app, NoteAction{ItemAction{na::SetFavourite{plan, true}}}, 1.0);
    EXPECT_EQ(f.v.app.vault_state.favourite_paths, std::vector<std::string>{"Plan.md"});
    EXPECT_EQ(f.v.app.status.text, "\u201cPlan\u201d is in your favourites");
    // Asked to add again, nothing changes and nothing is said.
    f.v.app.status.text.reset();
    run_note_action(f.v.app, NoteAction{ItemAction{na::SetFavourite{plan, true}}}, 1.0);
    EXPECT_FALSE(f.v.app.status.text);
    run_note_action(f.v.app, NoteAction{ItemAction{na::SetFavourite{plan, false}}}, 1.0);
    EXPECT_TRUE(f.v.app.vault_state.favourite_paths.empty());
    EXPECT_EQ(f.v.app.status.text, "\u201cPlan\u201d is out of your favourites");
}

}  // namespace
}  // namespace tavrik
