// Pickers: what their openers offer and what a choice does, by the picker's id.
#include "app/commands/runner/picker_choice.h"

#include <gtest/gtest.h>

#include "app/process/record/note_targets.h"
#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/notes/note_ops/new_note.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

const PalettePicker& picker(const App& app) { return *app.palette->picker; }

TEST(Pickers, OpenPickerStartsOnTheItemInUse) {
    OpsVault v(Files{});
    open_picker(v.app, "x", "Title", "Find…", IconKind::File, {{"a", "A", "", std::nullopt, false}, {"b", "B", "", std::nullopt, true}});
    EXPECT_EQ(v.app.palette->selected, 1u);
    EXPECT_EQ(v.app.palette->query, "");
    open_picker(v.app, "y", "Title", "Find…", IconKind::File, {});
    EXPECT_EQ(v.app.palette->selected, 0u);
    EXPECT_EQ(picker(v.app).id, "y");
}

TEST(Pickers, MovingANoteIntoAFolder) {
    OpsVault v(Files{{"Note.md", "n\n"}, {"Links.md", "[[Note]]\n"}, {"Archive/Old.md", "o\n"}});
    pick_move_destination(v.app, {v.root / "Note.md"}, 0);
    ASSERT_TRUE(v.app.palette);
    EXPECT_EQ(picker(v.app).heading, "Move “Note” to");
    // The note's own folder (the vault's top) is no destination.
    ASSERT_EQ(picker(v.app).items.size(), 1u);
    EXPECT_EQ(picker(v.app).items[0].title, "Archive");

    take_picker_choice(v.app, "move", "7", 0);  // past the list: nothing but closing
    EXPECT_FALSE(v.app.palette);
    EXPECT_TRUE(v.has("Note.md"));
    EXPECT_FALSE(v.app.pending_move);

    pick_move_destination(v.app, {v.root / "Note.md"}, 0);
    take_picker_choice(v.app, "move", "0", 0);
    EXPECT_TRUE(v.has("Archive/Note.md"));
    EXPECT_FALSE(v.has("Note.md"));
    EXPECT_EQ(v.app.status.text, "Moved “Note” to “Archive”");
    EXPECT_TRUE(v.app.focus_editor_request);

    OpsVault w(Files{{"Only.md", "x\n"}});
    pick_move_destination(w.app, {w.root / "Only.md"}, 0);
    EXPECT_EQ(w.app.status.text, "There's no other folder to move “Only” to");
    EXPECT_FALSE(w.app.palette);
    OpsVault x(Files{{"a.md", ""}, {"b.md", ""}, {"c.md", ""}, {"F/d.md", ""}});
    pick_move_destination(x.app, {x.root / "a.md", x.root / "b.md", x.root / "c.md"}, 0);
    EXPECT_EQ(picker(x.app).heading, "Move 3 items to");
}

TEST(Pickers, MergeAnswersOnceAndTemplatesForFolders) {
    OpsVault v(Files{{"S.md", "s\n"}, {"T.md", "t\n"}});
    open_document(v.app, v.root / "S.md", true, {}, 0);
    pick_merge_target(v.app, 0);
    take_picker_choice(v.app, "merge", "0", 0);
    EXPECT_EQ(v.text("T.md"), "t\n\ns\n");
    EXPECT_FALSE(v.app.merge_source);
    take_picker_choice(v.app, "merge", "0", 0);  // a second answer merges nothing
    EXPECT_EQ(v.text("T.md"), "t\n\ns\n");

    OpsVault w(Files{{"Templates/A.md", "---\ntemplate-for: Projects\n---\na\n"},
                     {"Templates/B.md", "b\n"},
                     {"Projects/p.md", ""}});
    pick_template_folder(w.app, w.root / "Templates/B.md", 0);
    ASSERT_EQ(picker(w.app).items.size(), 1u);
    take_picker_choice(w.app, "template-for", "0", 0);
    EXPECT_EQ(w.text("Templates/B.md"), "---\ntemplate-for: Projects\n---\nb\n");
    EXPECT_EQ(w.text("Templates/A.md"), "a\n");
    EXPECT_EQ(w.app.status.text, "New notes in Projects start from “B” now, not “A”");
    pick_template_folder(w.app, w.root / "Templates/B.md", 0);
    take_picker_choice(w.app, "template-for", "none", 0);
    EXPECT_EQ(w.text("Templates/B.md"), "b\n");
    EXPECT_EQ(w.app.status.text, "“B” doesn't start new notes in a folder now");
}

TEST(Pickers, TemplatesAndRecentlyDeleted) {
    OpsVault v(Files{{"Templates/Day.md", "day {{title}}\n"}, {"Folder/x.md", ""}});
    pick_template(v.app, "template-new", "New note from template", 0);
    ASSERT_TRUE(v.app.palette);
    EXPECT_EQ(picker(v.app).heading, "New note from template");
    ASSERT_EQ(picker(v.app).items.size(), 1u);
    v.app.template_new_folder = v.root / "Folder";
    take_picker_choice(v.app, "template-new", picker(v.app).items[0].key, 0);
    EXPECT_NE(v.text("Folder/Untitled.md").find("day Untitled\n"), std::string::npos) << v.text("Folder/Untitled.md");

    OpsVault w(Files{{"x.md", ""}});
    pick_template(w.app, "template-new", "New note from template", 0);
    EXPECT_EQ(w.app.status.text, "No templates yet: put notes in “Templates” (Settings, Daily notes, says where)");
    w.app.settings.templates_folder = " Kept/ ";
    pick_template(w.app, "template-insert", "Insert template", 0);
    EXPECT_EQ(w.app.status.text, "No templates yet: put notes in “ Kept/ ” (Settings, Daily notes, says where)");
    pick_recently_deleted(w.app, false, 0);
    EXPECT_EQ(w.app.status.text, "Nothing's been deleted lately");
}

}  // namespace
}  // namespace tavrik
