// Another program puts something in an open note's place while the tab holds unsaved typing:
// whatever it put there stays as it was, the typing is saved beside it, and the person is told
// once. Where nothing can be written the save fails and "Save as…" takes the text elsewhere.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/replaced_note.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/process/vault/tests/shown_notices.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;

struct ReplacedVault : testing_app::TempVault {
    ReplacedVault() : TempVault("tavrik-replaced") {}
    stdfs::path outside = testing_app::make_temp_dir("tavrik-replaced-outside");
    ~ReplacedVault() {
        std::error_code ec;
        stdfs::remove_all(outside, ec);
    }
};

struct Kind {
    const char* name;
    std::function<void(const stdfs::path& note, const stdfs::path& outside)> replace;
    // The other program's thing, as it was left.
    std::function<bool(const stdfs::path& note, const stdfs::path& outside)> untouched;
    const char* what;  // as the notice names it
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"a 2 GB sparse file",
         [](const stdfs::path& note, const stdfs::path&) {
             stdfs::remove(note);
             testing_app::write_file(note, "head of the other program's file");
             stdfs::resize_file(note, 2ull << 30);
         },
         [](const stdfs::path& note, const stdfs::path&) {
             std::error_code ec;
             return stdfs::is_regular_file(stdfs::symlink_status(note)) && stdfs::file_size(note, ec) == (2ull << 30);
         },
         "a file larger than a note can be"},
        {"bytes that aren't text",
         [](const stdfs::path& note, const stdfs::path&) { testing_app::write_file(note, std::string("\x89PNG\xff\xfe", 6)); },
         [](const stdfs::path& note, const stdfs::path&) { return read_file(note) == std::string("\x89PNG\xff\xfe", 6); },
         "a file that isn't text"},
        {"a folder",
         [](const stdfs::path& note, const stdfs::path&) {
             stdfs::remove(note);
             stdfs::create_directory(note);
             testing_app::write_file(note / "inside.txt", "the other program's");
         },
         [](const stdfs::path& note, const stdfs::path&) {
             return stdfs::is_directory(stdfs::symlink_status(note)) && read_file(note / "inside.txt") == "the other program's";
         },
         "a folder"},
        {"a link out of the vault",
         [](const stdfs::path& note, const stdfs::path& outside) {
             testing_app::write_file(outside / "theirs.md", "the other program's text");
             stdfs::remove(note);
             stdfs::create_symlink(outside / "theirs.md", note);
         },
         [](const stdfs::path& note, const stdfs::path& outside) {
             return stdfs::is_symlink(note) && read_file(outside / "theirs.md") == "the other program's text";
         },
         "a link"},
        {"a pipe",
         [](const stdfs::path& note, const stdfs::path&) {
             stdfs::remove(note);
             ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);
         },
         [](const stdfs::path& note, const stdfs::path&) { return stdfs::is_fifo(stdfs::symlink_status(note)); },
         "a pipe or device"},
    };
    return all;
}

TEST(ReplacedNote, WhateverReplacesANoteStaysAndTheTypingIsSavedBesideIt) {
    for (const Kind& kind : kinds()) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (force ? ", saved at once" : ", autosaved"));
            ReplacedVault v;
            const stdfs::path note = v.note("Plans.md", "one\n");
            open_document(v.app, note, true, {}, 0);
            ASSERT_EQ(v.app.notes.size(), 1u);
            Document& doc = v.app.notes[0].editor.doc;
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text("typed\n");
            kind.replace(note, v.outside);

            ASSERT_EQ(save_document(v.app, 0, force, 0), std::nullopt);
            EXPECT_TRUE(kind.untouched(note, v.outside));
            const stdfs::path copy = v.root / "Plans (this computer's copy).md";
            EXPECT_EQ(read_file(copy), "one\ntyped\n");
            EXPECT_EQ(v.app.notes[0].path, copy);
            EXPECT_EQ(v.app.notes[0].title, "Plans (this computer's copy)");
            EXPECT_FALSE(v.app.notes[0].unsaved());
            // The sidebar's tree lists the copy.
            const auto listed = [&](const std::vector<VaultTreeNode>& nodes) {
                return std::any_of(nodes.begin(), nodes.end(), [&](const VaultTreeNode& n) { return n.path == copy; });
            };
            EXPECT_TRUE(listed(v.app.tree.nodes));
            // Told once (the scan may say too that a link or a pipe isn't read as a note).
            const auto replaced_told = [&] {
                std::vector<Notice> out;
                for (Notice& n : testing_app::shown_notices(v.app))
                    if (n.heading == "Replaced by another program") out.push_back(std::move(n));
                return out;
            };
            std::vector<Notice> told = replaced_told();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].heading, "Replaced by another program");
            EXPECT_NE(told[0].text.find(kind.what), std::string::npos) << told[0].text;
            EXPECT_NE(told[0].text.find("\u201cPlans (this computer's copy).md\u201d"), std::string::npos);

            // Typing on goes to the copy, and nothing more is said.
            doc.insert_text("more\n");
            ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
            EXPECT_EQ(read_file(copy), "one\ntyped\nmore\n");
            EXPECT_TRUE(kind.untouched(note, v.outside));
            EXPECT_EQ(replaced_told().size(), 1u);
        }
    }
}

// The first free name is taken: the next one holds the typing, and nothing there is replaced.
TEST(ReplacedNote, TheCopyTakesTheFirstFreeName) {
    ReplacedVault v;
    const stdfs::path note = v.note("Plans.md", "one\n");
    v.note("Plans (this computer's copy).md", "an earlier copy");
    open_document(v.app, note, true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("x");
    kinds()[2].replace(note, v.outside);
    ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(v.root / "Plans (this computer's copy).md"), "an earlier copy");
    EXPECT_EQ(read_file(v.root / "Plans (this computer's copy 2).md"), "xone\n");
}

// With no name free beside it, the save fails and says why, the tab keeps its text, and the
// person is offered "Save as…" once; the text goes where they pick, and the tab with it.
TEST(ReplacedNote, WithNothingWritableBesideItSaveAsTakesTheText) {
    ReplacedVault v;
    const stdfs::path note = v.note("Plans.md", "one\n");
    v.note("Plans (this computer's copy).md", "taken");
    for (int n = 2; n <= 999; ++n) v.note("Plans (this computer's copy " + std::to_string(n) + ").md", "taken");
    open_document(v.app, note, true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("x");
    kinds()[2].replace(note, v.outside);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<std::string> failed = save_document(v.app, 0, true, 0);
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("another program put a folder in its place"), std::string::npos) << *failed;
        EXPECT_NE(failed->find("Save as\u2026"), std::string::npos) << *failed;
    }
    EXPECT_TRUE(kinds()[2].untouched(note, v.outside));
    EXPECT_TRUE(v.app.notes[0].unsaved());
    EXPECT_EQ(v.app.notes[0].path, note);
    const std::vector<Notice> told = testing_app::shown_notices(v.app);
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].actions.size(), 1u);
    EXPECT_EQ(told[0].actions[0].label, "Save as\u2026");
    const auto* save_as = std::get_if<notice_action::SaveNoteAs>(&told[0].actions[0].what);
    ASSERT_TRUE(save_as);

    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;
    const stdfs::path picked = v.outside / "Rescued.md";
    dialogs->answer({picked});
    save_note_as(v.app, save_as->note, 0);
    EXPECT_EQ(read_file(picked), "xone\n");
    EXPECT_EQ(v.app.notes[0].path, picked);
    EXPECT_FALSE(v.app.notes[0].unsaved());
    EXPECT_TRUE(kinds()[2].untouched(note, v.outside));
}

}  // namespace
}  // namespace tavrik
