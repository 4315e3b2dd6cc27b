// Files dropped on the window or named by a pasted list the user said yes to: where they are
// copied, the links the note in front gets, notes opened, a sidebar folder, and failures.
#include "app/panels/take_files.h"

#include <gtest/gtest.h>

#include "app/documents/note_tabs.h"
#include "app/documents/tests/temp_vault.h"
#include "core/vault/state_writer.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;
using testing_app::write_file;

struct TakeFiles : ::testing::Test {
    TempVault v{"tavrik-take"};
    stdfs::path outside = testing_app::make_temp_dir("tavrik-take-outside");

    stdfs::path file(const std::string& name, const std::string& text) {
        write_file(outside / name, text);
        return outside / name;
    }
    std::string note_text(std::size_t i) { return v.app.notes[i].editor.doc.rope().to_string(); }
    void TearDown() override {
        wait_for_state_writes();
        std::error_code ec;
        stdfs::remove_all(outside, ec);
    }
};

TEST_F(TakeFiles, TwoFilesOnANoteGiveOneBlockOfLinks) {
    v.note("Plan.md", "top\n");
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    add_files_to_vault(v.app, {file("report.pdf", "P"), file("data.csv", "D")}, std::nullopt, 0);
    EXPECT_EQ(read_file(v.root / "attachments/report.pdf"), "P");
    EXPECT_EQ(read_file(v.root / "attachments/data.csv"), "D");
    EXPECT_NE(note_text(0).find("[[attachments/report.pdf]]\n[[attachments/data.csv]]"), std::string::npos);
    EXPECT_TRUE(v.app.focus_editor_request);
}

TEST_F(TakeFiles, NotesGoToTheTopAndOpenOtherFilesNeedANote) {
    add_files_to_vault(v.app, {file("Idea.md", "# Idea\n"), file("report.pdf", "P")}, std::nullopt, 0);
    EXPECT_EQ(read_file(v.root / "Idea.md"), "# Idea\n");
    ASSERT_EQ(v.app.notes.size(), 1u);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Idea.md");
    EXPECT_EQ(v.app.status.text, "Open a note to attach files to it");  // no note was in front for the pdf
    EXPECT_FALSE(stdfs::exists(v.root / "attachments"));
}

TEST_F(TakeFiles, ACopyThatFailsIsToldAndTheOthersStillCome) {
    v.note("Plan.md", "");
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    add_files_to_vault(v.app, {outside / "missing.pdf", file("data.csv", "D")}, std::nullopt, 0);
    EXPECT_NE(note_text(0).find("[[attachments/data.csv]]"), std::string::npos);
    EXPECT_EQ(note_text(0).find("missing"), std::string::npos);
    v.app.status.text.reset();
    add_files_to_vault(v.app, {outside / "missing.pdf"}, std::nullopt, 0);
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(v.app.status.text->rfind("Couldn't add missing.pdf: ", 0), 0u);
}

TEST_F(TakeFiles, ASidebarFolderTakesEveryFileAndPluginPackagesAreNotCopied) {
    stdfs::create_directories(v.root / "Projects.old");
    add_files_to_vault(v.app, {file("a.md", "A"), file("b.pdf", "B"), file("x.tavrik-plugin", "zip")},
                       v.root / "Projects.old", 0);
    EXPECT_EQ(read_file(v.root / "Projects.old/a.md"), "A");
    EXPECT_EQ(read_file(v.root / "Projects.old/b.pdf"), "B");
    EXPECT_FALSE(stdfs::exists(v.root / "Projects.old/x.tavrik-plugin"));
    EXPECT_EQ(v.app.status.text, "Added 2 files to \u201cProjects\u201d");
    EXPECT_TRUE(v.app.notes.empty());  // notes dropped on a folder are not opened
}

}  // namespace
}  // namespace tavrik
