// Exporting a note as plain Markdown and saving a copy: what is written, where the dialog
// starts, and never over the note itself.
#include "app/notes/note_ops/plain_export.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;
using Files = std::map<std::string, std::string>;

struct Exports {
    OpsVault v{Files{{"Notes/Here.md", "See [[Other]] and ==this==.\n"}, {"Elsewhere/Other.md", "# Other\n"}}};
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::filesystem::path out = make_temp_dir("tavrik-export-out");

    Exports() { v.app.dialogs = dialogs; }
    ~Exports() {
        std::error_code ec;
        std::filesystem::remove_all(out, ec);
    }
    std::optional<Notice> posted() {
        auto message = v.app.notices.queue.try_recv();
        if (!message.has_value()) return std::nullopt;
        return std::get<notice_message::Post>(*message.value).notice;
    }
};

TEST(PlainExport, WritesTheEditedTextWithLinksRelativeToTheNote) {
    Exports e;
    const auto note = e.v.root / "Notes/Here.md";
    open_document(e.v.app, note, true, {}, 0);
    e.v.app.notes[0].editor.doc.insert_text("Edited. ");
    e.dialogs->answer({e.out / "Here.md"});
    export_plain_markdown(e.v.app, note, 0);

    const std::string written = read_file(e.out / "Here.md");
    EXPECT_NE(written.find("Edited. "), std::string::npos) << written;
    EXPECT_NE(written.find("../Elsewhere/Other.md"), std::string::npos) << written;
    EXPECT_NE(written.find("<mark>this</mark>"), std::string::npos) << written;
    const auto requests = e.dialogs->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Export as plain markdown");
    EXPECT_EQ(requests[0].file_name, "Here.md");
    EXPECT_EQ(requests[0].filter, (FileFilter{"Markdown", {"md"}}));
    EXPECT_EQ(requests[0].folder, e.v.root);
    auto notice = e.posted();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "Exported as plain markdown");
    ASSERT_EQ(notice->actions.size(), 2u);
    EXPECT_EQ(notice->actions[0].label, "Open");
    EXPECT_EQ(notice->actions[1].label, "Show in folder");
}

TEST(PlainExport, NeverOverTheNoteItself) {
    Exports e;
    const auto note = e.v.root / "Notes/Here.md";
    const std::string before = e.v.text("Notes/Here.md");
    // Also when the picked path is a link to the note.
    std::filesystem::create_symlink(note, e.out / "link.md");
    for (const auto& picked : {note, e.out / "link.md"}) {
        e.dialogs->answer({picked});
        export_plain_markdown(e.v.app, note, 0);
        EXPECT_EQ(e.v.app.status.text, "That's the note itself: export it somewhere else");
        EXPECT_EQ(e.v.text("Notes/Here.md"), before);
    }
    // Cancelled: nothing written, nothing said.
    e.v.app.status.text.reset();
    export_plain_markdown(e.v.app, note, 0);
    EXPECT_FALSE(e.v.app.status.text);
    EXPECT_FALSE(e.posted());
}

TEST(PlainExport, ACopyIsTheStoredFileByteForByte) {
    Exports e;
    const auto note = e.v.root / "Notes/Here.md";
    open_document(e.v.app, note, true, {}, 0);
    e.v.app.notes[0].editor.doc.insert_text("Unsaved. ");
    write_file(e.out / "Here.md", "an unrelated file\n");
    e.dialogs->answer({e.out / "Here.md"});
    save_copy(e.v.app, note, 0);
    EXPECT_EQ(read_file(e.out / "Here.md"), "See [[Other]] and ==this==.\n");
    EXPECT_EQ(e.dialogs->requests().at(0).title, "Save a copy");
    EXPECT_FALSE(e.dialogs->requests().at(0).filter);
    EXPECT_EQ(e.posted()->text, "Copy saved");

    e.dialogs->answer({e.out / "no such folder" / "x.md"});
    save_copy(e.v.app, note, 0);
    ASSERT_TRUE(e.v.app.status.text);
    EXPECT_TRUE(e.v.app.status.text->starts_with("Couldn't write ")) << *e.v.app.status.text;

    save_copy(e.v.app, e.v.root / "Notes/Missing.md", 0);
    EXPECT_TRUE(e.v.app.status.text->starts_with("Couldn't read ")) << *e.v.app.status.text;
}

TEST(FileDialogs, ZenityArgumentsAreOneArgumentEach) {
    FileDialogRequest save{"Export as plain markdown", "My note.md", FileFilter{"Markdown", {"md"}}, "/home/a b", false};
    EXPECT_EQ(zenity_arguments(save, "save"),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Export as plain markdown", "--save",
                                        "--confirm-overwrite", "--filename=/home/a b/My note.md",
                                        "--file-filter=Markdown | *.md"}));
    FileDialogRequest open{"Insert a picture", "", FileFilter{"Pictures", {"png", "jpg"}}, std::nullopt, true};
    const auto args = zenity_arguments(open, "open");
    EXPECT_EQ(args[3], "--multiple");
    EXPECT_EQ(args.back(), "--file-filter=Pictures | *.png *.jpg");
}

TEST(FileDialogs, KdialogArgumentsAreOneArgumentEach) {
    const FileDialogRequest save{"Export", "My note.md", FileFilter{"Markdown", {"md"}}, "/home/a b", false};
    const FileDialogRequest many{"Insert a picture", "", FileFilter{"Pictures", {"png", "jpg"}}, std::nullopt, true};
    const FileDialogRequest folder{"Open a folder of notes", "", std::nullopt, "/home/a b", false};
    const struct {
        const FileDialogRequest& request;
        const char* kind;
        std::vector<std::string> args;
    } cases[] = {
        {save, "save", {"kdialog", "--title", "Export", "--getsavefilename", "/home/a b/My note.md", "*.md|Markdown"}},
        {many, "open",
         {"kdialog", "--title", "Insert a picture", "--multiple", "--separate-output", "--getopenfilename", ".",
          "*.png *.jpg|Pictures"}},
        {folder, "folder", {"kdialog", "--title", "Open a folder of notes", "--getexistingdirectory", "/home/a b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(kdialog_arguments(c.request, c.kind), c.args) << c.kind;
}

// A note that can't be read is named as the person knows it, never by the folders it is kept in
// (a remote vault's notes live inside its descriptor's folder).
TEST(PlainExport, ANoteThatCantBeReadIsNamedByItsName) {
    struct Case {
        const char* name;
        void (*run)(App&, const std::filesystem::path&, double);
        const char* status;
    };
    const Case cases[] = {
        {"export", export_plain_markdown, "Couldn't read \u201cGone\u201d"},
        {"save a copy", save_copy, "Couldn't read \u201cGone\u201d: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exports e;
        c.run(e.v.app, e.v.root / "Notes/Gone.md", 0);
        const std::string told = e.v.app.status.text.value_or("");
        EXPECT_TRUE(told.starts_with(c.status)) << told;
        EXPECT_EQ(told.find(e.v.root.string()), std::string::npos) << told;
    }
}

}  // namespace
}  // namespace tavrik
