// Merging notes (body appended, links re-pointed, the source to Recently deleted and back) and
// moving a selection to a new note.
#include "app/process/vault/tests/hooked_fs.h"
#include "app/notes/note_ops/merge_notes.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/trash_ops.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

std::optional<Notice> posted(App& app) {
    auto message = app.notices.queue.try_recv();
    if (!message.has_value()) return std::nullopt;
    return std::get<notice_message::Post>(*message.value).notice;
}

TEST(MergeNotes, TheBodyIsAppendedWithOneEmptyLineBetween) {
    struct Case {
        std::string target;
        std::string merged;
    };
    const Case cases[] = {
        {"Target text\n", "Target text\n\nSource body\n"},
        {"Target text", "Target text\n\nSource body\n"},
        {"", "\n\nSource body\n"},
    };
    for (const Case& c : cases) {
        OpsVault v(Files{{"Source.md", "---\ntags: a\n---\n\n\nSource body\n\n"}, {"Target.md", c.target}});
        merge_notes(v.app, v.root / "Source.md", v.root / "Target.md", 0);
        EXPECT_EQ(v.text("Target.md"), c.merged) << c.target;
        EXPECT_FALSE(v.has("Source.md"));
    }
    EXPECT_EQ(merge_body("---\ntitle: only\n---\n"), "");
    EXPECT_EQ(merge_body("---\nnever closed\nbody\n"), "---\nnever closed\nbody");
}

TEST(MergeNotes, LinksFollowAndTheSourceComesBack) {
    const std::string source = "# Source\n\nSource body\n";
    OpsVault v(Files{{"Source.md", source},
                     {"Target.md", "Target\n"},
                     {"A.md", "See [[Source]] and [[Source#Part|there]].\n"},
                     {"B.md", "[s](Source.md)\n"},
                     {"Folder/Source child.md", "[[Source child]]\n"}});
    merge_notes(v.app, v.root / "Source.md", v.root / "Target.md", 0);
    EXPECT_EQ(v.text("A.md"), "See [[Target]] and [[Target#Part|there]].\n");
    EXPECT_EQ(v.text("B.md"), "[s](Target.md)\n");
    EXPECT_EQ(v.text("Folder/Source child.md"), "[[Source child]]\n");
    auto notice = posted(v.app);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "Merged “Source” into “Target” · updated 3 links in 2 notes");
    ASSERT_EQ(notice->actions.size(), 1u);
    EXPECT_EQ(notice->actions[0].label, "Bring it back");
    const auto& back = std::get<notice_action::PutBack>(notice->actions[0].what);
    put_back_from_trash(v.app, back.items, 0);
    EXPECT_EQ(v.text("Source.md"), source);
    EXPECT_EQ(v.text("Target.md"), "Target\n\n# Source\n\nSource body\n");

    // No links changed: the title alone.
    OpsVault w(Files{{"S.md", "s\n"}, {"T.md", "t\n"}});
    merge_notes(w.app, w.root / "S.md", w.root / "T.md", 0);
    EXPECT_EQ(posted(w.app)->text, "Merged “S” into “T”");
}

TEST(MergeNotes, NothingIsLostWhenTheTargetCannotTakeIt) {
    // A read-only target is refused before anything changes.
    OpsVault v(Files{{"S.md", "s\n"}, {"T.md", "t\n"}, {"L.md", "[[S]]\n"}});
    OpenOptions read_only;
    read_only.read_only = true;
    open_document(v.app, v.root / "T.md", true, read_only, 0);
    merge_notes(v.app, v.root / "S.md", v.root / "T.md", 0);
    EXPECT_EQ(v.app.status.text, "This is only to read");
    EXPECT_EQ(v.text("S.md"), "s\n");
    EXPECT_EQ(v.text("T.md"), "t\n");
    EXPECT_EQ(v.text("L.md"), "[[S]]\n");

    // An open target whose save fails keeps the source and its links.
    OpsVault w(Files{{"S.md", "s\n"}, {"T.md", "t\n"}, {"L.md", "[[S]]\n"}});
    open_document(w.app, w.root / "T.md", true, {}, 0);
    auto refusing = std::make_shared<testing_app::HookedFs>(w.root);
    refusing->refused_write = "T.md";
    w.app.fs = refusing;  // the save fails
    merge_notes(w.app, w.root / "S.md", w.root / "T.md", 0);
    EXPECT_EQ(w.text("S.md"), "s\n");
    EXPECT_EQ(w.text("L.md"), "[[S]]\n");
    ASSERT_TRUE(w.app.status.text);
    EXPECT_TRUE(w.app.status.text->starts_with("Couldn't save")) << *w.app.status.text;

    // An unwritable closed target changes nothing.
    OpsVault x(Files{{"S.md", "s\n"}, {"L.md", "[[S]]\n"}});
    merge_notes(x.app, x.root / "S.md", x.root / "Missing.md", 0);
    EXPECT_TRUE(x.app.status.text->starts_with("Couldn't merge it: ")) << *x.app.status.text;
    EXPECT_EQ(x.text("S.md"), "s\n");
}

TEST(MergeNotes, ThePickerOffersEveryOtherNote) {
    OpsVault v(Files{{"S.md", "s\n"}, {"T.md", "t\n"}, {"Sub/U.md", "u\n"}});
    pick_merge_target(v.app, 0);
    EXPECT_EQ(v.app.status.text, "Open a note first");
    open_document(v.app, v.root / "S.md", true, {}, 0);
    pick_merge_target(v.app, 0);
    ASSERT_TRUE(v.app.palette && v.app.palette->picker);
    EXPECT_EQ(v.app.palette->picker->heading, "Merge “S” into");
    ASSERT_EQ(v.app.palette->picker->items.size(), 2u);
    EXPECT_EQ(v.app.merge_source, v.root / "S.md");
    // Tree order: folders first.
    EXPECT_EQ(v.app.palette->picker->items[0].title, "U");
    EXPECT_EQ(v.app.palette->picker->items[0].subtitle, "Sub");
    EXPECT_EQ(v.app.palette->picker->items[1].subtitle, "");

    OpsVault w(Files{{"Only.md", "o\n"}});
    open_document(w.app, w.root / "Only.md", true, {}, 0);
    pick_merge_target(w.app, 0);
    EXPECT_EQ(w.app.status.text, "There's no other note to merge it into");
}

TEST(ExtractSelection, NamesFromTheFirstLine) {
    struct Case {
        std::string selection;
        std::string name;
    };
    const Case cases[] = {
        {"- [ ] Buy milk\nmore", "Buy milk"},
        {"- [x] Done thing", "Done thing"},
        {"\n\n## A <b>bold</b> plan.\n", "A bold plan"},
        {"<3 and < 5", "3 and  5"},  // kept by the tag step, dropped from the file name
        {"> quoted: ", "quoted"},
        {"#### \n", "Untitled"},
        {"This first line is clearly much longer than sixty characters in all", "This first line is clearly much longer than sixty"},
        {"a/b\\c", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(extracted_note_name(c.selection), c.name) << c.selection;
}

TEST(ExtractSelection, TheSelectionMovesAndALinkTakesItsPlace) {
    OpsVault v(Files{{"Notes/Here.md", "Intro\n- Shopping list\nmilk\n"}, {"Notes/Shopping list.md", "taken\n"}});
    open_document(v.app, v.root / "Notes/Here.md", true, {}, 0);
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection{CharIdx(6), CharIdx(27), std::nullopt});
    move_selection_to_new_note(v.app, 0);
    EXPECT_EQ(v.text("Notes/Shopping list 2.md"), "- Shopping list\nmilk\n");
    EXPECT_EQ(v.text("Notes/Shopping list.md"), "taken\n");
    EXPECT_EQ(doc.rope().to_string(), "Intro\n[[Shopping list 2]]");
    EXPECT_EQ(posted(v.app)->text, "Moved it to “Shopping list 2”");
    doc.undo();
    EXPECT_EQ(doc.rope().to_string(), "Intro\n- Shopping list\nmilk\n");

    doc.set_selection(Selection{CharIdx(0), CharIdx(0), std::nullopt});
    move_selection_to_new_note(v.app, 0);
    EXPECT_EQ(v.app.status.text, "Select what to move to a new note");
}

}  // namespace
}  // namespace tavrik
