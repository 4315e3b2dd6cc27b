// Files dropped on the window or named by a pasted list the user said yes to: where they are
// copied, the links the note in front gets, notes opened, a sidebar folder, and failures.
#include "app/panels/take_files.h"

#include <gtest/gtest.h>

#include "app/process/area_state/board_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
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

// A board editor that records what it is asked to do with dropped files.
struct RecordingBoard final : BoardEditor {
    struct Card {
        std::string path;
        BoardPoint at;
        float width, height;
        friend bool operator==(const Card&, const Card&) = default;
    };
    std::vector<Card> cards;
    std::vector<std::string> typed;
    bool editing = false;
    std::uint64_t revision() const override { return 0; }
    std::string write_text() const override { return "{}"; }
    Reload reload(std::string_view) override { return Reload::Same; }
    BoardPoint new_card_point() const override { return {100.0f, 50.0f}; }
    bool editing_text_card() const override { return editing; }
    void insert_into_text_card(std::string_view text) override { typed.emplace_back(text); }
    void add_file_card(std::string_view path, BoardPoint at, float w, float h) override {
        cards.push_back({std::string(path), at, w, h});
    }
};

// A PNG header of the given size: enough for its size to be read.
std::string png_of_size(std::uint32_t w, std::uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    png += std::string("\x08\x06\0\0\0", 5);
    png += std::string(4, '\0');  // CRC, not checked
    return png;
}

struct BoardDrop : TakeFiles {
    RecordingBoard* board = nullptr;
    void SetUp() override {
        v.app.settings.webp_images = false;
        v.app.settings.link_attachments = false;
        v.note("Plan.md", "top\n");
        open_document(v.app, v.root / "Plan.md", true, {}, 0);  // a note is open, the board is in front
        auto editor = std::make_unique<RecordingBoard>();
        board = editor.get();
        OpenBoard open;
        open.path = v.root / "Ideas.canvas";
        open.tab_id = 9001;
        open.editor = std::move(editor);
        v.app.boards.push_back(std::move(open));
        EditorGroup& group = focused_group(v.app.groups);
        group.tabs.push_back(9001);
        group.current = 9001;
    }
};

TEST_F(BoardDrop, EachFileGetsACardSizedByItsKindEachNextOne30RightAnd30Below) {
    add_files_to_vault(v.app,
                       {file("wide.png", png_of_size(1000, 100)), file("tall.png", png_of_size(100, 1000)),
                        file("broken.png", "not a picture"), file("Idea.md", "# Idea\n"), file("data.csv", "D")},
                       std::nullopt, 0);
    using Card = RecordingBoard::Card;
    const std::vector<Card> want = {
        {"attachments/wide.png", {100, 50}, 360, 60},      // 36 high, raised to 60
        {"attachments/tall.png", {130, 80}, 360, 900},     // 3600 high, lowered to 900
        {"attachments/broken.png", {160, 110}, 360, 270},  // size unknown
        {"Idea.md", {190, 140}, 400, 400},                 // a note: copied to the top, not opened
        {"attachments/data.csv", {220, 170}, 320, 100},
    };
    EXPECT_EQ(board->cards, want);
    EXPECT_EQ(read_file(v.root / "Idea.md"), "# Idea\n");
    EXPECT_EQ(v.app.notes.size(), 1u);
    EXPECT_EQ(note_text(0), "top\n");  // the note behind the board gets no links
}

TEST_F(BoardDrop, WhileATextCardIsEditedTheLinksGoIntoIt) {
    board->editing = true;
    add_files_to_vault(v.app, {file("a.png", png_of_size(10, 10)), file("b.pdf", "B")}, std::nullopt, 0);
    EXPECT_TRUE(board->cards.empty());
    EXPECT_EQ(board->typed, std::vector<std::string>{"![[attachments/a.png]]\n[[attachments/b.pdf]]"});
}

}  // namespace
}  // namespace tavrik
