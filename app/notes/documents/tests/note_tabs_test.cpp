#include "app/notes/documents/note_tabs.h"

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_file.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/tests/app_test_util.h"
#include "core/history/history_store.h"
#include "core/history/kept_undo.h"
#include "core/vault/vault_tree.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

// A board editor double: the file's text is the board; edits append to it.
class FakeBoard final : public BoardEditor {
public:
    explicit FakeBoard(std::string text) : text_(std::move(text)) {}
    std::uint64_t revision() const override { return revision_; }
    std::string write_text() const override { return text_; }
    Reload reload(std::string_view text) override {
        if (text == "not a board") return Reload::Unreadable;
        if (text == text_) return Reload::Same;
        text_ = std::string(text);
        ++revision_;
        return Reload::Replaced;
    }
    void edit(std::string_view more) {
        text_ += more;
        ++revision_;
    }

private:
    std::string text_;
    std::uint64_t revision_ = 0;
};

class FakeBoardFiles final : public BoardFiles {
public:
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view text, std::uint64_t) override {
        if (text.starts_with("bad")) return make_error("expected a JSON object");
        return std::unique_ptr<BoardEditor>(std::make_unique<FakeBoard>(std::string(text)));
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view text, std::uint64_t) override {
        return std::unique_ptr<BoardEditor>(std::make_unique<FakeBoard>(std::string(text)));
    }
};

struct TabsVault : testing_app::TempVault {
    TabsVault() : TempVault("tavrik-tabs") {}
    std::string status() const { return app.status.text.value_or(""); }
    std::vector<TabId> tabs() const { return focused_group(app.groups).tabs; }
    OpenNote& current() { return app.notes.at(*app.current_note); }
    void type(std::size_t i, std::string_view text) {
        app.notes[i].editor.doc.insert_text(text);
        app.notes[i].preview = false;
    }
};

TEST(OpenDocument, OpensNotesWithTheirLooksCaretAndStamp) {
    TabsVault v;
    auto a = v.note("a.md", "---\ncolor: red\ntitle: Apples\n---\nBody é\n");
    open_document(v.app, a, true, {}, 1.0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    OpenNote& n = v.current();
    EXPECT_EQ(n.title, "a");
    EXPECT_EQ(n.title_property, "Apples");
    ASSERT_TRUE(n.color);
    EXPECT_EQ(n.editor.doc.primary_selection().head, CharIdx(33));
    EXPECT_EQ(n.file_stamp, disk_stamp_of(a));
    EXPECT_FALSE(n.preview);
    EXPECT_FALSE(n.unsaved());
    EXPECT_EQ(v.tabs(), std::vector<TabId>{n.tab_id});
    EXPECT_TRUE(v.app.focus_editor_request);

    auto code = v.note("tool.py", "print(1)\n");
    open_document(v.app, code, true, {}, 1.0);
    EXPECT_EQ(v.current().title, "tool.py");
    EXPECT_EQ(v.current().editor.code_language, "py");
    EXPECT_EQ(v.current().editor.doc.primary_selection().head, CharIdx(0));

    open_document(v.app, v.root / "missing.md", true, {}, 2.0);
    EXPECT_EQ(v.app.notes.size(), 2u);
    EXPECT_TRUE(v.status().starts_with("Couldn't open " + (v.root / "missing.md").string() + ": ")) << v.status();
}

TEST(OpenDocument, PreviewTabsTakeEachOthersPlace) {
    TabsVault v;
    auto a = v.note("a.md", "A"), b = v.note("b.md", "B"), c = v.note("c.md", "C"), d = v.note("d.md", "D");
    open_document(v.app, a, true, {}, 0);
    open_document(v.app, b, false, {}, 0);
    const TabId b_tab = v.current().tab_id;
    v.type(1, "x");  // an edit makes it... (the frame loop clears preview on edits; here by hand)
    v.app.notes[1].preview = true;
    open_document(v.app, c, false, {}, 0);
    // b was saved first, then c took its place and position.
    EXPECT_EQ(read_file(b), "xB");
    ASSERT_EQ(v.app.notes.size(), 2u);
    EXPECT_EQ(v.app.notes[1].path, c);
    EXPECT_EQ(v.tabs().size(), 2u);
    EXPECT_NE(v.tabs()[1], b_tab);
    EXPECT_EQ(v.tabs()[1], v.app.notes[1].tab_id);
    // A permanent open keeps the preview; opening the preview permanently makes it permanent.
    open_document(v.app, d, true, {}, 0);
    EXPECT_EQ(v.app.notes.size(), 3u);
    open_document(v.app, c, true, {}, 0);
    EXPECT_FALSE(v.app.notes[1].preview);
    EXPECT_EQ(v.app.notes.size(), 3u);
    EXPECT_EQ(*v.app.current_note, 1u);
}

TEST(OpenDocument, PreviewAndCloseFlowsOnAVaultInMemory) {
    App app;
    auto mem = std::make_shared<MemFs>("/vault");
    app.fs = mem;
    app.vault_path = std::filesystem::path("/vault");
    ASSERT_TRUE(mem->write("a.md", "A"));
    ASSERT_TRUE(mem->write("b.md", "B"));
    open_document(app, "/vault/a.md", false, {}, 0);
    app.notes[0].editor.doc.insert_text("edited ");
    open_document(app, "/vault/b.md", false, {}, 0);
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0].path, std::filesystem::path("/vault/b.md"));
    EXPECT_EQ(*mem->read("a.md"), "edited A");
    app.notes[0].editor.doc.insert_text("more ");
    close_note_tab(app, 0, 0);
    EXPECT_TRUE(app.notes.empty());
    EXPECT_EQ(*mem->read("b.md"), "more B");
    EXPECT_EQ(app.closed_tabs, std::vector<std::filesystem::path>{"/vault/b.md"});

    // A note made in it shows in the tree at once: no background scan runs for a vault in memory.
    ASSERT_TRUE(create_and_open(app, "/vault/Untitled.md", "", true, 0));
    std::vector<std::string> names;
    for (const VaultTreeNode& node : app.tree.nodes) names.push_back(node.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Untitled"), names.end());
}

TEST(OpenDocument, APreviewWhoseSaveFailsKeepsItsTab) {
    TabsVault v;
    auto a = v.note("gone/a.md", "A");
    auto b = v.note("b.md", "B");
    open_document(v.app, a, false, {}, 0);
    v.type(0, "edit ");
    v.app.notes[0].preview = true;
    // The note's folder becomes a file: its save can't be written.
    std::filesystem::remove_all(v.root / "gone");
    write_file(v.root / "gone", "in the way");
    open_document(v.app, b, false, {}, 0);
    ASSERT_EQ(v.app.notes.size(), 2u);
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "edit A");
    EXPECT_TRUE(v.app.notes[0].unsaved());
    EXPECT_TRUE(v.app.notes[0].preview);
    EXPECT_EQ(v.tabs().size(), 2u);
    EXPECT_EQ(v.app.notes[1].path, b);
    EXPECT_TRUE(v.status().starts_with("Couldn't save a: ")) << v.status();
}

TEST(OpenDocument, ReadOnlyRequestsSaveFirstAndKeptUndoComesBack) {
    TabsVault v;
    auto a = v.note("a.md", "one");
    open_document(v.app, a, true, {}, 0);
    v.type(0, "two ");
    open_document(v.app, a, true, OpenOptions{std::nullopt, true}, 0);
    EXPECT_TRUE(v.app.notes[0].read_only);
    EXPECT_EQ(read_file(a), "two one");
    // A read-only note is never written.
    v.app.notes[0].editor.doc.insert_text("x");
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(a), "two one");

    // Kept undo history matching the text is restored; one that does not is ignored.
    auto b = v.note("b.md", "hello");
    Document edited("hell");
    edited.set_selection(Selection{CharIdx(4), CharIdx(4)});
    edited.insert_text("o");
    ASSERT_TRUE(v.app.fs->write(*undo_file_path("b.md"), kept_undo_json("hello", edited.undo_to_json())));
    open_document(v.app, b, true, {}, 0);
    EXPECT_EQ(v.current().editor.doc.undo_stack().size(), 1u);
    auto c = v.note("c.md", "other");
    ASSERT_TRUE(v.app.fs->write(*undo_file_path("c.md"), kept_undo_json("hello", edited.undo_to_json())));
    open_document(v.app, c, true, {}, 0);
    EXPECT_TRUE(v.current().editor.doc.undo_stack().empty());
}

TEST(SaveDocument, WritesStampsAndKeepsAVersion) {
    TabsVault v;
    auto a = v.note("a.md", "old");
    open_document(v.app, a, true, {}, 0);
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);  // nothing unsaved: not written
    v.type(0, "new ");
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(a), "new old");
    EXPECT_FALSE(v.app.notes[0].unsaved());
    EXPECT_EQ(v.app.notes[0].file_stamp, disk_stamp_of(a));
    HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    // The text it had on disk, then the one saved.
    EXPECT_EQ(store.list_versions("a.md").size(), 2u);
    // While frames are recorded nothing is written.
    v.type(0, "more ");
    v.app.recorder.emplace();
    EXPECT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    EXPECT_EQ(read_file(a), "new old");
}

TEST(CloseNoteTab, AFailedSaveRaisesTheDialogAndClosedTabsKeepTwenty) {
    TabsVault v;
    for (int i = 0; i < 21; ++i) {
        auto p = v.note("n" + std::to_string(i) + ".md", "x");
        open_document(v.app, p, true, {}, 0);
        close_note_tab(v.app, *v.app.current_note, 0);
    }
    ASSERT_EQ(v.app.closed_tabs.size(), 20u);
    EXPECT_EQ(v.app.closed_tabs.front(), v.root / "n1.md");
    EXPECT_TRUE(v.app.notes.empty());
    EXPECT_EQ(v.app.current_note, std::nullopt);

    auto r = v.note("r.md", "x");
    open_document(v.app, r, true, OpenOptions{std::nullopt, true}, 0);
    close_note_tab(v.app, 0, 0);
    EXPECT_EQ(v.app.closed_tabs.back(), v.root / "n20.md");  // asked read-only: not remembered

    auto gone = v.note("gone/a.md", "x");
    open_document(v.app, gone, true, {}, 0);
    v.type(0, "y");
    std::filesystem::remove_all(v.root / "gone");
    write_file(v.root / "gone", "a file where the folder was");
    close_note_tab(v.app, 0, 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    ASSERT_TRUE(v.app.pending_dialog);
    auto* dialog = std::get_if<dialog_kind::CouldntSaveNote>(&*v.app.pending_dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->tab, v.app.notes[0].tab_id);
    EXPECT_TRUE(dialog->error.starts_with("Couldn't save a: "));
    drop_note_tab(v.app, 0);
    EXPECT_TRUE(v.app.notes.empty());
    EXPECT_EQ(read_file(v.root / "gone"), "a file where the folder was");

    // Closed anyway, a note's unsaved text leaves search and the index, which took it while it
    // showed: they hold what the disk does again.
    auto kept = v.note("kept.md", "# Kept\n\nan apple\n");
    open_document(v.app, kept, true, {}, 0);
    v.type(0, "[[Mango]] #fruit ");
    const std::string shown = v.app.notes[0].editor.doc.rope().to_string();
    v.app.search.update_note(kept.string(), shown, false);
    update_note_entry(v.app.index, kept, shown);
    v.app.tags = tag_names_of(v.app.index);
    drop_note_tab(v.app, 0);
    const SearchEntry* entry = v.app.search.find(kept.string());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "# Kept\n\nan apple\n");
    EXPECT_TRUE(indexed_links(v.app.index, kept).empty());
    EXPECT_EQ(std::find(v.app.tags.begin(), v.app.tags.end(), "fruit"), v.app.tags.end());
}

// The board editor itself: a board opens and saves what it shows; one whose reading lost
// entries opens read-only with a notice giving the count, refuses changes and is never saved,
// and so is one whose newer file can't be read.
TEST(OpenDocument, DamagedBoardsOpenReadOnlyAndAreNeverWritten) {
    TabsVault v;
    const std::string damaged = R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":10,"height":10},7,)"
                                R"({"id":"b","type":"text","text":5,"x":0,"y":0,"width":10,"height":10}],"edges":[{"id":"e"}]})";
    auto plan = v.note("plan.canvas", damaged);
    open_document(v.app, plan, true, {}, 0);
    ASSERT_EQ(v.app.boards.size(), 1u);
    BoardEditor& editor = *v.app.boards[0].editor;
    EXPECT_EQ(editor.losses(), 3u);  // the 7, the mistyped text, the edge without ends
    EXPECT_TRUE(editor.read_only());
    EXPECT_EQ(v.status(), "This board opens read-only: plan holds 3 entries or values tavrik can't read. Saving "
                          "would lose them, so the board is shown read-only.");
    editor.add_text_card("new", {0, 0});
    editor.select_all();
    editor.delete_selection();
    EXPECT_EQ(editor.revision(), 0u);
    EXPECT_EQ(save_board(v.app, 0, 1), std::nullopt);
    EXPECT_EQ(read_file(plan), damaged);

    auto good = v.note("good.canvas", R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":10,"height":10}]})");
    open_document(v.app, good, true, {}, 0);
    ASSERT_EQ(v.app.boards.size(), 2u);
    BoardEditor& fine = *v.app.boards[1].editor;
    EXPECT_FALSE(fine.read_only());
    fine.add_text_card("B", {100, 100});
    EXPECT_TRUE(v.app.boards[1].changed());
    EXPECT_EQ(save_board(v.app, 1, 1), std::nullopt);
    EXPECT_NE(read_file(good).find("\"text\":\"B\""), std::string::npos);
    // A newer file that isn't a board: what is shown stays, read-only, and is never saved.
    EXPECT_EQ(fine.reload("not json"), BoardEditor::Reload::Unreadable);
    EXPECT_TRUE(fine.read_only());
    fine.add_text_card("C", {0, 0});
    EXPECT_FALSE(v.app.boards[1].changed());
    // A readable one makes it a board that may change again.
    EXPECT_EQ(fine.reload(R"({"nodes":[]})"), BoardEditor::Reload::Replaced);
    EXPECT_FALSE(fine.read_only());
    EXPECT_TRUE(fine.selection().empty());
}

// A drawing too large to hold is refused with a notice and opens no tab; one that grows past
// the limit on disk leaves the open drawing as it was, read-only.
TEST(OpenDocument, DrawingsTooLargeToHoldAreRefused) {
    TabsVault v;
    const std::string big =
        R"({"type":"excalidraw","version":2,"elements":[)" + std::string(kDrawingFileLimit, ' ') + "]}";
    const auto huge = v.note("huge.excalidraw", big);
    open_document(v.app, huge, true, {}, 0);
    EXPECT_TRUE(v.app.drawings.empty());
    EXPECT_EQ(v.status(), "This drawing is too large to open: huge is 33 MB: drawings open up to 32 MB, since one "
                          "takes many times its size in memory.");
    EXPECT_EQ(read_file(huge), big);

    open_document(v.app, v.note("small.excalidraw", "{}"), true, {}, 0);
    ASSERT_EQ(v.app.drawings.size(), 1u);
    BoardEditor& small = *v.app.drawings[0].editor;
    EXPECT_EQ(small.reload(big), BoardEditor::Reload::Unreadable);
    EXPECT_TRUE(small.read_only());
    EXPECT_EQ(small.reload("{}"), BoardEditor::Reload::Replaced);
    EXPECT_FALSE(small.read_only());
}

TEST(PlaceTab, BoardsOpenThroughTheirSeamAndNotesFollowTheFocus) {
    TabsVault v;
    auto board = v.note("plan.canvas", "{}");
    // The app's own files open a drawing in the drawing editor.
    open_document(v.app, v.note("sketch.excalidraw", "{}"), true, {}, 0);
    ASSERT_EQ(v.app.drawings.size(), 1u);
    EXPECT_FALSE(v.app.drawings[0].editor->read_only());

    v.app.board_files = std::make_shared<FakeBoardFiles>();
    auto a = v.note("a.md", "A");
    open_document(v.app, a, true, {}, 0);
    open_document(v.app, board, true, {}, 0);
    ASSERT_EQ(v.app.boards.size(), 1u);
    EXPECT_EQ(v.app.current_note, std::nullopt);
    EXPECT_EQ(focused_group(v.app.groups).current, v.app.boards[0].tab_id);
    auto bad = v.note("bad.canvas", "bad{");
    open_document(v.app, bad, true, {}, 0);
    EXPECT_EQ(v.status(), "Couldn't open bad: expected a JSON object");
    EXPECT_EQ(v.app.boards.size(), 1u);
    open_document(v.app, board, true, {}, 0);  // already open: shown, not opened again
    EXPECT_EQ(v.app.boards.size(), 1u);

    const auto before = v.app.groups.groups;
    place_tab(v.app, 999, 0);
    EXPECT_EQ(v.app.groups.groups, before);
    place_tab(v.app, v.app.notes[0].tab_id, 0);
    EXPECT_EQ(v.app.current_note, 0u);

    // A board saves before it closes; a failed save keeps it open.
    static_cast<FakeBoard&>(*v.app.boards[0].editor).edit("+");
    std::filesystem::remove(board);
    std::filesystem::create_directories(board / "in the way");
    close_tab(v.app, v.app.boards[0].tab_id, 0);
    EXPECT_EQ(v.app.boards.size(), 1u);
    EXPECT_TRUE(v.status().starts_with("Couldn't save plan: ")) << v.status();
    std::filesystem::remove_all(board);
    close_tab(v.app, v.app.boards[0].tab_id, 0);
    EXPECT_TRUE(v.app.boards.empty());
    EXPECT_EQ(read_file(board), "{}+");
}

// Boards made by FakeBoardFiles once the test lets the worker through.
class GatedBoardFiles final : public BoardFiles {
public:
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view text, std::uint64_t id) override {
        std::unique_lock hold(lock_);
        opened_.wait_for(hold, std::chrono::seconds(20), [&] { return open_; });
        return FakeBoardFiles().open_board(text, id);
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view text, std::uint64_t id) override {
        return FakeBoardFiles().open_drawing(text, id);
    }
    void let_through() {
        std::lock_guard hold(lock_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(OpenDocument, ALargeBoardLoadsOnAWorkerBehindALoadingTab) {
    const std::string big(kBoardReadInFrame + 1, 'x');
    struct Case {
        const char* name;
        std::string text;
        bool closed_while_loading;
        bool opens;
        std::string status;
    };
    const Case cases[] = {
        {"loaded", "{" + big, false, true, ""},
        {"closed mid-load", "{" + big, true, false, ""},
        {"unreadable", "{\xff" + big, false, false, "Couldn't open unreadable: not UTF-8 text"},
        {"no board", "bad" + big, false, false, "Couldn't open no board: expected a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabsVault v;
        auto files = std::make_shared<GatedBoardFiles>();
        v.app.board_files = files;
        const auto note = v.note("a.md", "A");
        const auto path = v.note(std::string(c.name) + ".canvas", c.text);
        open_document(v.app, note, true, {}, 0);
        open_document(v.app, path, true, {}, 0);
        ASSERT_EQ(v.app.boards.size(), 1u);
        const std::shared_ptr<BoardLoadJob> job = v.app.boards[0].loading;
        ASSERT_TRUE(job);
        const TabId tab = v.app.boards[0].tab_id;
        EXPECT_EQ(focused_group(v.app.groups).current, tab);
        // Meanwhile the tab changes nothing, saves nothing, and the other tabs work.
        EXPECT_TRUE(v.app.boards[0].editor->read_only());
        EXPECT_FALSE(v.app.boards[0].changed());
        open_document(v.app, path, true, {}, 0);
        EXPECT_EQ(v.app.boards.size(), 1u);
        place_tab(v.app, v.app.notes[0].tab_id, 0);
        EXPECT_EQ(v.app.current_note, 0u);
        place_tab(v.app, tab, 0);
        if (c.closed_while_loading) close_tab(v.app, tab, 0);
        files->let_through();
        {
            std::unique_lock hold(job->lock);
            ASSERT_TRUE(job->finished.wait_for(hold, std::chrono::seconds(20), [&] { return job->done; }));
        }
        (void)autosave_boards_and_drawings(v.app, 0);
        EXPECT_EQ(v.status(), c.status);
        ASSERT_EQ(v.app.boards.size(), c.opens ? 1u : 0u);
        const std::vector<TabId> tabs = v.tabs();
        EXPECT_EQ(std::count(tabs.begin(), tabs.end(), tab), c.opens ? 1 : 0);
        if (!c.opens) continue;
        const OpenBoard& board = v.app.boards[0];
        EXPECT_FALSE(board.loading);
        EXPECT_EQ(board.editor->write_text(), c.text);
        EXPECT_EQ(board.file_digest, blake3(c.text));
        EXPECT_EQ(board.file_stamp, modified_time(v.app, path));
        EXPECT_FALSE(board.changed());
        EXPECT_TRUE(v.app.focus_editor_request);
        static_cast<FakeBoard&>(*board.editor).edit("+");
        EXPECT_EQ(save_board(v.app, 0, 0), std::nullopt);
        EXPECT_EQ(read_file(path), c.text + "+");
    }
}

TEST(OpenDocument, PluginsHearOfEachTabOpenedAndClosedAndOfDrawingSaves) {
    TabsVault v;
    v.app.board_files = std::make_shared<FakeBoardFiles>();
    std::vector<std::pair<std::string, std::string>> heard;
    v.app.event_observer = [&](std::string_view name, std::string_view payload) {
        if (name.starts_with("note.opened") || name.starts_with("note.closed") || name.starts_with("drawing."))
            heard.emplace_back(name, payload);
    };
    const auto took = [&] { return std::exchange(heard, {}); };
    using Heard = std::vector<std::pair<std::string, std::string>>;
    auto a = v.note("a.md", "A"), b = v.note("b.md", "B"), c = v.note("c.md", "C");

    open_document(v.app, a, true, {}, 0);
    EXPECT_EQ(took(), (Heard{{"note.opened", a.string()}}));
    // Showing an open tab again, by opening or by placing it, is no new opening.
    open_document(v.app, a, true, {}, 0);
    place_tab(v.app, v.app.notes[0].tab_id, 0);
    EXPECT_EQ(took(), Heard{});
    // A preview that takes another preview's place closes that one.
    open_document(v.app, b, false, {}, 0);
    open_document(v.app, c, false, {}, 0);
    EXPECT_EQ(took(), (Heard{{"note.opened", b.string()}, {"note.closed", b.string()}, {"note.opened", c.string()}}));
    // A file that is not a note is no note event.
    open_document(v.app, v.note("tool.py", "x"), true, {}, 0);
    close_tab(v.app, v.app.notes.back().tab_id, 0);
    EXPECT_EQ(took(), Heard{});
    close_tab(v.app, v.app.notes[0].tab_id, 0);
    EXPECT_EQ(took(), (Heard{{"note.closed", a.string()}}));
    // A note outside the vault is heard neither opening nor closing.
    const std::filesystem::path elsewhere = make_temp_dir("tavrik-tabs-outside");
    write_file(elsewhere / "far.md", "far");
    open_document(v.app, elsewhere / "far.md", true, {}, 0);
    EXPECT_EQ(v.app.notes.back().path, elsewhere / "far.md");
    close_tab(v.app, v.app.notes.back().tab_id, 0);
    EXPECT_EQ(took(), Heard{});
    std::filesystem::remove_all(elsewhere);

    // Drawings: opened once per tab, saved only when something was written.
    auto sketch = v.note("sketch.excalidraw", "{}");
    open_document(v.app, v.note("plan.canvas", "{}"), true, {}, 0);
    open_document(v.app, sketch, true, {}, 0);
    open_document(v.app, sketch, true, {}, 0);
    EXPECT_EQ(took(), (Heard{{"drawing.opened", sketch.string()}}));
    EXPECT_EQ(save_drawing(v.app, 0, 0), std::nullopt);
    static_cast<FakeBoard&>(*v.app.boards[0].editor).edit("+");
    EXPECT_EQ(save_board(v.app, 0, 0), std::nullopt);
    EXPECT_EQ(took(), Heard{}) << "unchanged drawings and boards are no drawing saves";
    static_cast<FakeBoard&>(*v.app.drawings[0].editor).edit("+");
    EXPECT_EQ(save_drawing(v.app, 0, 0), std::nullopt);
    static_cast<FakeBoard&>(*v.app.drawings[0].editor).edit("-");
    (void)autosave_boards_and_drawings(v.app, 0);
    (void)autosave_boards_and_drawings(v.app, 60);
    EXPECT_EQ(read_file(sketch), "{}+-");
    EXPECT_EQ(took(), (Heard{{"drawing.saved", sketch.string()}, {"drawing.saved", sketch.string()}}));
    // A failed write is no save.
    static_cast<FakeBoard&>(*v.app.drawings[0].editor).edit("x");
    std::filesystem::remove(sketch);
    std::filesystem::create_directories(sketch / "in the way");
    EXPECT_NE(save_drawing(v.app, 0, 0), std::nullopt);
    EXPECT_EQ(took(), Heard{});
}

TEST(OpenSidebarItem, FoldersOpenTheirFolderNote) {
    TabsVault v;
    auto fn = v.note("Trips/trips.md", "folder note");
    open_sidebar_item(v.app, "Trips", 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    EXPECT_EQ(v.app.notes[0].path, fn);
    EXPECT_TRUE(v.app.notes[0].preview);
    open_sidebar_item(v.app, "../etc", 0);
    open_sidebar_item(v.app, "Nothing", 0);
    EXPECT_EQ(v.app.notes.size(), 1u);
}

TEST(OfferLink, GoesStraightToTheBuiltInFetcher) {
    App app;
    std::vector<LinkTitleRequest> asked;
    app.link_titles.fetch = [&](LinkTitleRequest r) { asked.push_back(std::move(r)); };
    offer_link_to_plugins(app, 4, CharIdx(7), "https://example.org/", true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (LinkTitleRequest{"https://example.org/", 4, CharIdx(7), true}));
}

TEST(BoardAutosave, WaitsTheDelayAndRetriesAFailureOneDelayLater) {
    TabsVault v;
    v.app.board_files = std::make_shared<FakeBoardFiles>();
    v.app.settings.autosave_delay = 3.0f;
    auto board = v.note("b.canvas", "{}");
    open_document(v.app, board, true, {}, 0);
    auto& fake = static_cast<FakeBoard&>(*v.app.boards[0].editor);
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 0), std::nullopt);
    fake.edit("1");
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 10), 3.0);
    fake.edit("2");
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 12), 3.0);
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 14.5), 0.5);
    EXPECT_EQ(read_file(board), "{}");
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 15), std::nullopt);
    EXPECT_EQ(read_file(board), "{}12");

    fake.edit("3");
    std::filesystem::remove(board);
    std::filesystem::create_directories(board / "x");
    autosave_boards_and_drawings(v.app, 20);
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 23), 3.0);  // failed: next try one delay on
    EXPECT_TRUE(v.status().starts_with("Couldn't save b: "));
    v.app.status.text.reset();
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 24), 2.0);  // not every frame
    EXPECT_FALSE(v.app.status.text);
    // The file is back (an autosave never makes one gone from its place again).
    std::filesystem::remove_all(board);
    write_file(board, "{}12");
    autosave_boards_and_drawings(v.app, 26);
    EXPECT_EQ(read_file(board), "{}123");
    EXPECT_FALSE(v.app.boards[0].changed());

    // Edits with no pause as long as the delay: saved early enough after the first one that the
    // save ends within the longest wait.
    for (double t = 30; t < 30 + kPeriodicSaveStart; t += 1) {
        fake.edit("e");
        (void)autosave_boards_and_drawings(v.app, t);
        EXPECT_EQ(read_file(board), "{}123") << t;
    }
    fake.edit("f");
    (void)autosave_boards_and_drawings(v.app, 30 + kPeriodicSaveStart);
    EXPECT_EQ(read_file(board), "{}123eeeeeeeef");
}

// Waits (at most 10 s) for the board's save its worker is writing, then lets the autosave take
// its outcome.
bool save_written(App& app, std::size_t board, double now) {
    const std::shared_ptr<BoardSaveJob> job = app.boards[board].saving;
    if (!job) return false;
    {
        std::unique_lock hold(job->lock);
        if (!job->finished.wait_for(hold, std::chrono::seconds(10), [&] { return job->done; })) return false;
    }
    (void)autosave_boards_and_drawings(app, now);
    return !app.boards[board].saving;
}

// A board in the vault is written by a worker: the file gets the board as it was when the save
// started, edits made meanwhile (a drag's) wait for the next save, a save asked for meanwhile
// waits for the worker and writes after it, and a failed write is told and tried a delay later.
TEST(BoardAutosave, AWorkerWritesTheBoardAsItWasWhenTheSaveStarted) {
    TabsVault v;
    v.app.settings.autosave_delay = 2.0f;
    const auto board = v.note("plan.canvas", R"({"nodes":[],"edges":[]})");
    open_document(v.app, board, true, {}, 0);
    ASSERT_EQ(v.app.boards.size(), 1u);
    OpenBoard& record = v.app.boards[0];
    BoardEditor& editor = *record.editor;

    editor.add_text_card("First", {0, 0});
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 10), 2.0);
    const std::string at_save = editor.write_text();
    const std::uint64_t revision = editor.revision();
    (void)autosave_boards_and_drawings(v.app, 12);
    ASSERT_TRUE(record.saving);
    editor.add_text_card("Second", {0, 300});
    ASSERT_TRUE(save_written(v.app, 0, 12));
    EXPECT_EQ(read_file(board), at_save);
    EXPECT_EQ(record.saved_revision, revision);
    EXPECT_TRUE(record.changed()) << "the edit made during the save is not saved yet";
    (void)autosave_boards_and_drawings(v.app, 14);
    ASSERT_TRUE(save_written(v.app, 0, 14));
    EXPECT_EQ(read_file(board), editor.write_text());
    EXPECT_FALSE(record.changed());

    // Ctrl+S while a save is being written: it lands after the worker's.
    editor.add_text_card("Third", {0, 600});
    (void)autosave_boards_and_drawings(v.app, 20);
    (void)autosave_boards_and_drawings(v.app, 22);
    ASSERT_TRUE(record.saving);
    editor.add_text_card("Fourth", {0, 900});
    EXPECT_EQ(save_board(v.app, 0, 22), std::nullopt);
    EXPECT_FALSE(record.saving);
    EXPECT_EQ(read_file(board), editor.write_text());
    EXPECT_FALSE(record.changed());

    // A write that fails: told on the status line, the board still unsaved, tried one delay on.
    editor.add_text_card("Fifth", {300, 0});
    const std::string saved = read_file(board);
    std::filesystem::remove(board);
    std::filesystem::create_directories(board / "in the way");
    (void)autosave_boards_and_drawings(v.app, 30);
    (void)autosave_boards_and_drawings(v.app, 32);
    ASSERT_TRUE(record.saving);
    ASSERT_TRUE(save_written(v.app, 0, 32));
    EXPECT_TRUE(v.status().starts_with("Couldn't save plan: ")) << v.status();
    EXPECT_TRUE(record.changed());
    EXPECT_EQ(autosave_boards_and_drawings(v.app, 33), 1.0);
    std::filesystem::remove_all(board);
    write_file(board, saved);
    (void)autosave_boards_and_drawings(v.app, 34);
    ASSERT_TRUE(save_written(v.app, 0, 34));
    EXPECT_EQ(read_file(board), editor.write_text());
    EXPECT_FALSE(record.changed());
}

}  // namespace
}  // namespace tavrik
