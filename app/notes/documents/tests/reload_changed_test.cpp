#include "app/notes/documents/reload_changed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/save_document.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/writers/file_writers.h"
#include "core/history/history_store.h"
#include "core/vault/text_file.h"
#include "core/vault/trash.h"
#include "app/notes/documents/tests/outside_program.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/tests/app_test_util.h"
#include "app/tests/fake_remote_vault.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;
using testing_app::kept_versions;
using testing_app::replace_by_rename;
using testing_app::rewrite;

// A board whose file text is its content; "not a board" does not read.
class TextBoard final : public BoardEditor {
public:
    std::string text;
    int reads = 0;
    std::uint64_t revision() const override { return revision_; }
    std::string write_text() const override { return text; }
    Reload reload(std::string_view t) override {
        ++reads;
        if (t == "not a board") return Reload::Unreadable;
        if (t == text) return Reload::Same;
        text = std::string(t);
        ++revision_;
        return Reload::Replaced;
    }
    void edit() { ++revision_; }

private:
    std::uint64_t revision_ = 0;
};

class TextBoards final : public BoardFiles {
public:
    TextBoard* last = nullptr;
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view t, std::uint64_t) override {
        auto b = std::make_unique<TextBoard>();
        b->text = std::string(t);
        last = b.get();
        return std::unique_ptr<BoardEditor>(std::move(b));
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view t, std::uint64_t id) override {
        return open_board(t, id);
    }
};

struct ReloadVault : testing_app::TempVault {
    double clock = 100.0;  // the frame clock the checks are handed
    std::shared_ptr<TextBoards> boards;  // set by the first open_board
    ReloadVault() : TempVault("tavrik-reload") {}
    OpenNote& open(const std::string& name, const std::string& text) {
        write_file(root / name, text);
        open_document(app, root / name, true, {}, clock);
        return app.notes.back();
    }
    // A board or drawing (by its name's extension) holding that text, opened as a TextBoard.
    TextBoard& open_board(const std::string& name, const std::string& text) {
        if (!boards) {
            boards = std::make_shared<TextBoards>();
            app.board_files = boards;
        }
        write_file(root / name, text);
        open_document(app, root / name, true, {}, clock);
        return *boards->last;
    }
    void check(bool force = true) {
        clock += 1.0;
        reload_changed_documents(app, force, clock);
    }
    std::string text(const OpenNote& n) const { return n.editor.doc.rope().to_string(); }
};

// A note read again sets a byte order mark aside as opening it does, and the next save writes
// the file's mark (kept or dropped by the other program) first.
TEST(ReloadChanged, AByteOrderMarkIsSetAsideAgainAndWrittenBack) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string outside;
        std::string saved;
    };
    const Case cases[] = {
        {"the mark kept", bom + "---\ntitle: New\n---\nchanged\n", bom + "---\ntitle: New\n---\nchanged\nx"},
        {"the mark dropped", "---\ntitle: New\n---\nchanged\n", "---\ntitle: New\n---\nchanged\nx"},
    };
    for (const Case& c : cases) {
        ReloadVault v;
        OpenNote& n = v.open("a.md", bom + "# Bom note\nold\n");
        rewrite(v.root / "a.md", c.outside, 5);
        v.check();
        EXPECT_EQ(v.text(n), "---\ntitle: New\n---\nchanged\n") << c.name;
        EXPECT_EQ(n.title_property, "New") << c.name;
        EXPECT_EQ(note_title(v.app.index, v.root / "a.md"), "New") << c.name;
        n.editor.doc.set_selection(Selection::caret(n.editor.doc.len_chars()));
        n.editor.doc.insert_text("x");
        ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt) << c.name;
        EXPECT_EQ(read_file(v.root / "a.md"), c.saved) << c.name;
    }
}

TEST(ReloadChanged, ReadsAChangedNoteKeepingTheCaretAndOneUndoStep) {
    ReloadVault v;
    OpenNote& n = v.open("a.md", std::string(600, 'a'));
    n.editor.doc.set_selection(Selection{CharIdx(500), CharIdx(500)});
    rewrite(v.root / "a.md", std::string(300, 'b'), 5);
    v.check();
    EXPECT_EQ(v.text(n), std::string(300, 'b'));
    EXPECT_EQ(n.editor.doc.primary_selection().head, CharIdx(300));
    EXPECT_FALSE(n.unsaved());
    EXPECT_EQ(n.seen_version, n.edit_version());
    EXPECT_EQ(n.file_stamp, disk_stamp_of(v.root / "a.md"));
    EXPECT_EQ(v.app.status.text, "“a” changed on disk, and was read again");

    n.editor.doc.set_selection(Selection{CharIdx(200), CharIdx(200)});
    rewrite(v.root / "a.md", std::string(900, 'c'), 10);
    v.check();
    EXPECT_EQ(n.editor.doc.primary_selection().head, CharIdx(200));
    ASSERT_TRUE(n.editor.doc.undo());
    EXPECT_EQ(v.text(n), std::string(300, 'b'));
}

// A note, board or drawing whose file another program moved or deleted keeps its tab as it was,
// with or without edits, and the person is told once, and again after the file came back and went
// once more. A save then writes the file there again.
TEST(ReloadChanged, AnOpenFileThatWentIsToldOnce) {
    struct Case {
        const char* file;
        const char* stem;
        bool edited;  // an unsaved edit in the tab before the file goes
    };
    const Case cases[] = {
        {"a.md", "a", false},
        {"a.md", "a", true},
        {"C.canvas", "C", false},
        {"C.canvas", "C", true},
        {"D.excalidraw", "D", false},
        {"D.excalidraw", "D", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.edited ? ", edited" : ""));
        ReloadVault v;
        const std::filesystem::path path = v.root / c.file;
        const bool note = std::string_view(c.file).ends_with(".md");
        OpenNote* n = note ? &v.open(c.file, "mine") : nullptr;
        TextBoard* board = note ? nullptr : &v.open_board(c.file, "mine");
        if (c.edited && n) n->editor.doc.insert_text("more ");
        if (c.edited && board) {
            board->text = "more mine";
            board->edit();
        }
        const std::string shown = c.edited ? "more mine" : "mine";
        const auto tab_text = [&] { return n ? v.text(*n) : board->text; };
        const std::string told = "“" + std::string(c.stem) +
                                 "” is no longer on disk: another program moved or deleted it. Its text stays in "
                                 "the tab, and saving writes it there again";
        std::filesystem::rename(path, v.root / "moved");
        v.check();
        EXPECT_EQ(v.app.status.text, told);
        EXPECT_EQ(tab_text(), shown);
        v.app.status.text.reset();
        v.check();
        EXPECT_FALSE(v.app.status.text) << "told once";
        std::filesystem::rename(v.root / "moved", path);
        v.check();
        EXPECT_FALSE(v.app.status.text);
        std::filesystem::remove(path);
        v.check();
        EXPECT_EQ(v.app.status.text, told);
        EXPECT_FALSE(std::filesystem::exists(path));
        if (!c.edited) continue;
        if (note) {
            ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
        } else if (v.app.boards.empty()) {
            ASSERT_EQ(save_drawing(v.app, 0, v.clock), std::nullopt);
        } else {
            ASSERT_EQ(save_board(v.app, 0, v.clock), std::nullopt);
        }
        EXPECT_EQ(read_file(path), shown);
    }
}

// Another program moves an open note (its folder renamed, or the note itself): once the index
// finds the same file elsewhere (the stamp and the bytes the tab last read or wrote), the tab
// follows it, saved or not, whether the disk check or a save finds it first. Opening the note at
// its new place shows that tab, and saving writes there, never making the old place again.
TEST(ReloadChanged, AnOpenNoteMovedByAnotherProgramIsFollowed) {
    struct Case {
        const char* name;
        const char* from;  // folder or note moved, from the vault's root
        const char* to;
        const char* now_at;  // the note, from the vault's root
        bool edited;         // unsaved typing in the tab when it moves
        bool saved_behind;   // saved in the background before it moves
        bool found_by_save;  // an autosave, not the disk check, is the first to look
    };
    const Case cases[] = {
        {"folder renamed", "Trips", "Journeys", "Journeys/Lisbon.md", false, false, false},
        {"folder renamed, edited", "Trips", "Journeys", "Journeys/Lisbon.md", true, false, false},
        {"folder renamed, saved in the background", "Trips", "Journeys", "Journeys/Lisbon.md", true, true, false},
        {"folder renamed, found by the autosave", "Trips", "Journeys", "Journeys/Lisbon.md", true, false, true},
        {"note renamed", "Trips/Lisbon.md", "Trips/Porto.md", "Trips/Porto.md", false, false, false},
        {"note moved up, edited", "Trips/Lisbon.md", "Lisbon.md", "Lisbon.md", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        const std::filesystem::path old_path = v.root / "Trips/Lisbon.md";
        const std::filesystem::path new_path = v.root / c.now_at;
        OpenNote* n = &v.open("Trips/Lisbon.md", "# Lisbon\n\nTrams climb the hill.\n");
        Document& doc = n->editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        if (c.saved_behind) {
            v.app.writers = PathWriters::make();
            doc.insert_text("Saved line.\n");
            ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
            ASSERT_TRUE(wait_for_note_writes(v.app, std::span(&old_path, 1), v.clock));
            ASSERT_FALSE(n->unsaved());
        }
        rescan_vault(v.app, std::nullopt, std::nullopt, v.clock);
        if (c.edited) doc.insert_text("Typed here.\n");
        const std::string shown = v.text(*n);
        v.app.search.update_note(old_path.string(), shown, false);  // search finds what the tab shows

        std::filesystem::rename(v.root / c.from, v.root / c.to);
        v.check();  // the index doesn't know where it went yet
        EXPECT_EQ(n->path, old_path);
        rescan_vault(v.app, std::nullopt, std::nullopt, v.clock);
        if (c.found_by_save) {
            ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
        } else {
            v.check();
        }
        EXPECT_EQ(n->path, new_path);
        EXPECT_EQ(n->title, new_path.stem().string());
        EXPECT_EQ(v.text(*n), shown);
        EXPECT_FALSE(n->gone_told);
        EXPECT_EQ(v.app.status.text, "“" + new_path.stem().string() + "” was moved to " + std::string(c.now_at) +
                                         " by another program, and its tab went with it");
        using Moves = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;
        const Moves folder_moves = std::string_view(c.from) == "Trips" ? Moves{{v.root / "Trips", v.root / "Journeys"}}
                                                                       : Moves{};
        EXPECT_EQ(v.app.sidebar_moves, folder_moves)
            << "the tree shows a renamed folder open or closed as it showed it before, and nothing else moves";
        EXPECT_FALSE(find_entry(v.app.index, old_path)) << "the old place is no note of the vault";
        EXPECT_FALSE(v.app.search.find(old_path.string())) << "a search hit would name the old place";
        EXPECT_TRUE(v.app.search.find(new_path.string()));

        open_document(v.app, new_path, true, {}, v.clock);
        ASSERT_EQ(v.app.notes.size(), 1u) << "the note's new place opens its tab";
        n = &v.app.notes[0];
        EXPECT_EQ(v.app.current_note, std::optional<std::size_t>(0));
        n->editor.doc.insert_text("After the move.\n");
        ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
        EXPECT_EQ(read_file(new_path), v.text(*n));
        EXPECT_FALSE(std::filesystem::exists(old_path));
        if (std::string_view(c.from) == "Trips") {
            EXPECT_FALSE(std::filesystem::exists(v.root / "Trips"));
        }
    }
}

// A note gone from its place with nothing that is surely it elsewhere (another text, or two
// copies) keeps its tab where it was: the autosave doesn't make the file again, and a save asked
// for does, once the person was told.
TEST(ReloadChanged, AnOpenNoteGoneWithoutATraceStaysWhereItWas) {
    struct Case {
        const char* name;
        void (*go)(const std::filesystem::path& root);
    };
    const Case cases[] = {
        {"moved and changed",
         [](const std::filesystem::path& root) {
             std::filesystem::rename(root / "Trips", root / "Journeys");
             rewrite(root / "Journeys/Lisbon.md", "# Lisbon\n\nAnother text.\n", 5);
         }},
        {"copied twice, then deleted",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "Copies");
             for (const char* copy : {"Copies/Lisbon.md", "Copies/Lisbon 2.md"})
                 std::filesystem::copy_file(root / "Trips/Lisbon.md", root / copy);
             for (const char* copy : {"Copies/Lisbon.md", "Copies/Lisbon 2.md"})
                 std::filesystem::last_write_time(root / copy, std::filesystem::last_write_time(root / "Trips/Lisbon.md"));
             std::filesystem::remove_all(root / "Trips");
         }},
        {"deleted", [](const std::filesystem::path& root) { std::filesystem::remove_all(root / "Trips"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        const std::filesystem::path path = v.root / "Trips/Lisbon.md";
        OpenNote& n = v.open("Trips/Lisbon.md", "# Lisbon\n\nTrams climb the hill.\n");
        n.editor.doc.set_selection(Selection::caret(n.editor.doc.len_chars()));
        n.editor.doc.insert_text("Typed here.\n");
        c.go(v.root);
        rescan_vault(v.app, std::nullopt, std::nullopt, v.clock);
        ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
        EXPECT_EQ(n.path, path);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the autosave made it again";
        EXPECT_TRUE(n.unsaved());
        EXPECT_EQ(v.app.status.text, "“Lisbon” is no longer on disk: another program moved or deleted it. Its "
                                     "text stays in the tab, and saving writes it there again");
        v.check();
        EXPECT_EQ(n.path, path);
        ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
        EXPECT_EQ(read_file(path), v.text(n));
    }
}

// Another program moves an open board or drawing with edits in its tab (its folder renamed, or
// the file itself). Once the vault's tree shows the one file of its kind with the stamp and the
// bytes the tab last read or wrote, the tab follows it, whether the disk check or the autosave
// looks first, and the edits are saved there, never making the old place again. A file moved and
// changed, or copied twice, is not surely it: the tab stays, the autosave leaves the old place
// empty, and a save asked for writes it there once the person was told.
TEST(ReloadChanged, AnOpenBoardOrDrawingMovedByAnotherProgramIsFollowed) {
    struct Case {
        const char* name;
        const char* file;  // from the vault's root
        void (*go)(const std::filesystem::path& root);
        const char* now_at;  // where the tab goes, from the vault's root; none when it stays
        bool by_autosave;    // the autosave, not the disk check, is the first to look
    };
    const Case cases[] = {
        {"board's folder renamed", "Plans/plan.canvas",
         [](const std::filesystem::path& root) { std::filesystem::rename(root / "Plans", root / "Projects"); },
         "Projects/plan.canvas", false},
        {"board's folder renamed, found by the autosave", "Plans/plan.canvas",
         [](const std::filesystem::path& root) { std::filesystem::rename(root / "Plans", root / "Projects"); },
         "Projects/plan.canvas", true},
        {"drawing renamed", "Plans/sketch.excalidraw",
         [](const std::filesystem::path& root) {
             std::filesystem::rename(root / "Plans/sketch.excalidraw", root / "Plans/lines.excalidraw");
         },
         "Plans/lines.excalidraw", false},
        {"drawing moved up, found by the autosave", "Plans/sketch.excalidraw",
         [](const std::filesystem::path& root) {
             std::filesystem::rename(root / "Plans/sketch.excalidraw", root / "sketch.excalidraw");
         },
         "sketch.excalidraw", true},
        {"board moved and changed", "Plans/plan.canvas",
         [](const std::filesystem::path& root) {
             std::filesystem::rename(root / "Plans", root / "Projects");
             rewrite(root / "Projects/plan.canvas", "their cards", 5);
         },
         nullptr, true},
        {"drawing copied twice, then deleted", "Plans/sketch.excalidraw",
         [](const std::filesystem::path& root) {
             for (const char* copy : {"Copies/sketch.excalidraw", "Copies/sketch 2.excalidraw"}) {
                 write_file(root / copy, read_file(root / "Plans/sketch.excalidraw"));
                 std::filesystem::last_write_time(root / copy,
                                                  std::filesystem::last_write_time(root / "Plans/sketch.excalidraw"));
             }
             std::filesystem::remove_all(root / "Plans");
         },
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        const std::filesystem::path old_path = v.root / c.file;
        const bool drawing = old_path.extension() == ".excalidraw";
        TextBoard& board = v.open_board(c.file, "cards");
        OpenBoard& record = drawing ? v.app.drawings.at(0) : v.app.boards.at(0);
        const auto autosave = [&] {
            (void)autosave_boards_and_drawings(v.app, v.clock);
            v.clock += 60.0;
            (void)autosave_boards_and_drawings(v.app, v.clock);
        };
        rescan_vault(v.app, std::nullopt, std::nullopt, v.clock);
        board.text = "cards and mine";
        board.edit();

        c.go(v.root);
        v.check();  // the tree doesn't show where it went yet
        EXPECT_EQ(record.path, old_path);
        rescan_vault(v.app, std::nullopt, std::nullopt, v.clock);
        if (c.by_autosave) {
            autosave();
        } else {
            v.check();
        }
        EXPECT_EQ(board.text, "cards and mine");
        if (!c.now_at) {
            EXPECT_EQ(record.path, old_path);
            EXPECT_FALSE(std::filesystem::exists(old_path)) << "the autosave made it again";
            EXPECT_TRUE(record.changed());
            const std::string stem = old_path.stem().string();
            EXPECT_EQ(v.app.status.text, "“" + stem + "” is no longer on disk: another program moved or deleted it. "
                                                      "Its text stays in the tab, and saving writes it there again");
            v.check();
            autosave();
            EXPECT_FALSE(std::filesystem::exists(old_path));
            ASSERT_EQ(drawing ? save_drawing(v.app, 0, v.clock) : save_board(v.app, 0, v.clock), std::nullopt);
            EXPECT_EQ(read_file(old_path), "cards and mine");
            if (std::filesystem::exists(v.root / "Projects/plan.canvas")) {
                EXPECT_EQ(read_file(v.root / "Projects/plan.canvas"), "their cards");
            }
            continue;
        }
        const std::filesystem::path new_path = v.root / c.now_at;
        EXPECT_EQ(record.path, new_path);
        EXPECT_FALSE(record.gone_told);
        EXPECT_EQ(v.app.status.text, "“" + new_path.stem().string() + "” was moved to " + std::string(c.now_at) +
                                         " by another program, and its tab went with it");
        if (!c.by_autosave) {
            ASSERT_EQ(drawing ? save_drawing(v.app, 0, v.clock) : save_board(v.app, 0, v.clock), std::nullopt);
        }
        EXPECT_FALSE(record.changed());
        EXPECT_EQ(read_file(new_path), "cards and mine");
        EXPECT_FALSE(std::filesystem::exists(old_path));
        EXPECT_TRUE(list_trash(*v.app.fs).empty()) << "its own bytes are no outside change";
        const bool folder_renamed = std::string_view(c.now_at).starts_with("Projects/");
        if (folder_renamed) {
            EXPECT_FALSE(std::filesystem::exists(v.root / "Plans"));
        }
        using Moves = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;
        const Moves folder_moves = folder_renamed ? Moves{{v.root / "Plans", v.root / "Projects"}} : Moves{};
        EXPECT_EQ(v.app.sidebar_moves, folder_moves);
        // The file's new place opens its tab.
        open_document(v.app, new_path, true, {}, v.clock);
        EXPECT_EQ(v.app.boards.size() + v.app.drawings.size(), 1u);
    }
}

// A remote vault's sync moved files from under open tabs with edits in them: a note renamed on
// the server, and a folder moved there with a note, a board and a drawing in it. Every tab the
// moves take follows at once, before any scan shows where they went, whether the frame, a note's
// save or the boards' autosave takes the moves first; the edits are saved at the new places and
// the old ones are never made again. A tab in a folder whose name only begins like the moved
// one's stays.
TEST(ReloadChanged, TabsFollowTheFilesARemoteVaultsSyncMoved) {
    enum class First { frame, note_save, board_autosave };
    const std::pair<const char*, First> cases[] = {
        {"the frame takes the moves", First::frame},
        {"a note's save takes them", First::note_save},
        {"the boards' autosave takes them", First::board_autosave},
    };
    for (const auto& [name, first] : cases) {
        SCOPED_TRACE(name);
        ReloadVault v;
        auto remote = std::make_shared<testing_app::FakeRemoteVault>(v.root);
        v.app.fs = remote;
        TextBoard& board = v.open_board("Trips/Map.canvas", "cards");
        TextBoard& drawing = v.open_board("Trips/Sketch.excalidraw", "lines");
        v.open("Plan.md", "# Plan\nOne.");
        v.open("Trips/Lisbon.md", "# Lisbon\n");
        v.open("Trips 2/Porto.md", "# Porto\n");
        for (std::size_t i : {0u, 1u}) {
            Document& doc = v.app.notes[i].editor.doc;
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text(" Typed here.");
        }
        board.text = "cards and mine";
        board.edit();
        drawing.text = "lines and mine";
        drawing.edit();

        std::filesystem::rename(v.root / "Plan.md", v.root / "Plan renamed.md");
        std::filesystem::rename(v.root / "Trips", v.root / "Journeys");
        remote->moves = {{"Plan.md", "Plan renamed.md"}, {"Trips", "Journeys"}};
        switch (first) {
            case First::frame: follow_remote_moves(v.app, v.clock); break;
            case First::note_save: ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt); break;
            case First::board_autosave:
                (void)autosave_boards_and_drawings(v.app, v.clock);
                (void)autosave_boards_and_drawings(v.app, v.clock + 60.0);
                break;
        }
        EXPECT_TRUE(remote->moves.empty());
        const std::vector<std::filesystem::path> note_paths = {v.root / "Plan renamed.md", v.root / "Journeys/Lisbon.md",
                                                               v.root / "Trips 2/Porto.md"};
        for (std::size_t i = 0; i < note_paths.size(); ++i) EXPECT_EQ(v.app.notes[i].path, note_paths[i]) << i;
        EXPECT_EQ(v.app.notes[0].title, "Plan renamed");
        EXPECT_EQ(v.text(v.app.notes[0]), "# Plan\nOne. Typed here.");
        EXPECT_EQ(v.app.boards.at(0).path, v.root / "Journeys/Map.canvas");
        EXPECT_EQ(v.app.drawings.at(0).path, v.root / "Journeys/Sketch.excalidraw");
        EXPECT_EQ(v.app.sidebar_moves, (std::vector<std::pair<std::filesystem::path, std::filesystem::path>>{
                                           {v.root / "Trips", v.root / "Journeys"}}))
            << "the tree, which shows the old folder until a scan, shows the new one as the old one was";
        EXPECT_EQ(v.app.status.text,
                  "“Sketch” was moved to Journeys/Sketch.excalidraw on the server, and its tab went with it");

        for (std::size_t i : {0u, 1u}) ASSERT_EQ(save_document(v.app, i, true, v.clock), std::nullopt);
        ASSERT_EQ(save_board(v.app, 0, v.clock), std::nullopt);
        ASSERT_EQ(save_drawing(v.app, 0, v.clock), std::nullopt);
        EXPECT_EQ(read_file(v.root / "Plan renamed.md"), v.text(v.app.notes[0]));
        EXPECT_EQ(read_file(v.root / "Journeys/Lisbon.md"), v.text(v.app.notes[1]));
        EXPECT_EQ(read_file(v.root / "Journeys/Map.canvas"), "cards and mine");
        EXPECT_EQ(read_file(v.root / "Journeys/Sketch.excalidraw"), "lines and mine");
        EXPECT_FALSE(std::filesystem::exists(v.root / "Plan.md"));
        EXPECT_FALSE(std::filesystem::exists(v.root / "Trips"));
        EXPECT_EQ(read_file(v.root / "Trips 2/Porto.md"), "# Porto\n");
    }
}

TEST(ReloadChanged, TouchedButEqualChangesOnlyTheStamp) {
    ReloadVault v;
    OpenNote& n = v.open("a.md", "same");
    const auto undo_before = n.editor.doc.undo_stack().size();
    const auto version = n.edit_version();
    rewrite(v.root / "a.md", "same", 7);
    v.check();
    EXPECT_EQ(n.file_stamp, disk_stamp_of(v.root / "a.md"));
    EXPECT_EQ(n.edit_version(), version);
    EXPECT_EQ(n.editor.doc.undo_stack().size(), undo_before);
    EXPECT_FALSE(v.app.status.text);
}

TEST(ReloadChanged, UnsavedEditsAndWritesInFlightBlockTheReload) {
    ReloadVault v;
    OpenNote& n = v.open("a.md", "one");
    n.editor.doc.insert_text("mine ");
    const auto stamp = n.file_stamp;
    rewrite(v.root / "a.md", "theirs", 5);
    v.check();
    EXPECT_EQ(v.text(n), "mine one");
    EXPECT_EQ(n.file_stamp, stamp);
    // Once saved, the next change on disk is picked up again.
    ASSERT_FALSE(save_document(v.app, 0, true, v.clock));
    rewrite(v.root / "a.md", "theirs again", 20);
    v.app.writes_in_flight[n.path] = {1, n.edit_version()};
    v.check();
    EXPECT_EQ(v.text(n), "mine one");
    v.app.writes_in_flight.clear();
    v.check();
    EXPECT_EQ(v.text(n), "theirs again");
}

TEST(ReloadChanged, ChecksAtMostEveryHalfSecondUnlessForced) {
    ReloadVault v;
    OpenNote& n = v.open("a.md", "---\ncolor: red\n---\nx");
    ASSERT_TRUE(n.color);
    reload_changed_documents(v.app, false, 10.0);
    rewrite(v.root / "a.md", "no colour", 5);
    reload_changed_documents(v.app, false, 10.3);
    EXPECT_EQ(v.text(n), "---\ncolor: red\n---\nx");
    reload_changed_documents(v.app, true, 10.4);
    EXPECT_EQ(v.text(n), "no colour");
    EXPECT_FALSE(n.color);
    // A vanished file gives no stamp and is left alone.
    std::filesystem::remove(v.root / "a.md");
    v.check();
    EXPECT_EQ(v.text(n), "no colour");
}

// The reload is an undo step: undone and autosaved, the file loses the other program's line,
// which History still holds, marked as that program's.
TEST(ReloadChanged, AnOutsideChangeUndoneAndSavedStaysInHistory) {
    ReloadVault v;
    v.app.writers = PathWriters::make();
    const std::filesystem::path path = v.root / "Plans.md";
    const std::chrono::milliseconds deadline(10000);
    OpenNote& n = v.open("Plans.md", "Original line.");
    n.editor.doc.set_selection(Selection::caret(n.editor.doc.len_chars()));
    n.editor.doc.insert_text("\nMINE");
    ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
    ASSERT_TRUE(wait_for_note_writes(v.app, std::span(&path, 1), v.clock, deadline));
    ASSERT_FALSE(n.unsaved());

    const std::string outside = "Original line.\nMINE\nOUTSIDE-LINE from another program";
    replace_by_rename(path, outside);
    v.check();
    ASSERT_EQ(v.text(n), outside);
    EXPECT_EQ(v.app.status.text, "“Plans” changed on disk, and was read again");

    ASSERT_TRUE(n.editor.doc.undo());
    EXPECT_EQ(v.text(n), "Original line.\nMINE");
    ASSERT_EQ(save_document(v.app, 0, false, v.clock), std::nullopt);
    ASSERT_TRUE(wait_for_note_writes(v.app, std::span(&path, 1), v.clock, deadline));
    EXPECT_EQ(read_file(path), "Original line.\nMINE");

    const auto kept = kept_versions(v.app, "Plans.md");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), std::pair<std::string, bool>{outside, true}), 1);
}

// What the History of a note read again holds: a note with no versions keeps the text it showed
// before the other program's; a note grown too large keeps none, only its head was read.
// Saves stamp `updated:` with the timestamp format's text. Another program's text read again,
// or pasted over the whole note, and then stamped by the saves after it, stays one undo step:
// Undo steps back through it to the typing before it.
TEST(ReloadChanged, TheSavesStampsAfterANoteIsReadAgainKeepTheUndoStepsBehindIt) {
    struct Case {
        const char* name;
        const char* other;  // the other text
        bool pasted;        // pasted over the whole note, else written by another program
        const char* typed;  // the note after typing " THREE" on it and saving
    };
    const Case cases[] = {
        {"another program's text with its own stamp", "---\nupdated: theirs\ntags: x\n---\nreplaced\n", false,
         "---\nupdated: third\ntags: x\n---\nreplaced\n THREE"},
        {"another program's text without front matter", "# A\n\nreplaced\n", false,
         "---\nupdated: third\n---\n# A\n\nreplaced\n THREE"},
        {"a paste with its own stamp over the whole note", "---\nupdated: theirs\ntags: x\n---\nreplaced\n", true,
         "---\nupdated: third\ntags: x\n---\nreplaced\n THREE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        v.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
        OpenNote& n = v.open("A.md", "# A\n\nbody\n");
        Document& doc = n.editor.doc;
        Instant now{};
        doc.set_clock([&now] { return now; });
        const auto type_and_save = [&](const char* text, const char* stamp) {
            now += std::chrono::seconds(2);  // each its own step
            doc.set_selection(Selection::caret(doc.len_chars()));
            doc.insert_text(text);
            v.app.settings.timestamp_format = stamp;
            ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
        };
        type_and_save(" ONE", "first");
        type_and_save(" TWO", "second");
        const std::string mine = "---\nupdated: second\n---\n# A\n\nbody\n ONE TWO";
        ASSERT_EQ(v.text(n), mine);
        now += std::chrono::seconds(2);
        if (c.pasted) {
            doc.select_all();
            doc.paste(c.other);
        } else {
            rewrite(v.root / "A.md", c.other, 5);
            v.check();
        }
        ASSERT_EQ(v.text(n), c.other);
        type_and_save(" THREE", "third");
        EXPECT_EQ(read_file(v.root / "A.md"), c.typed);
        type_and_save(" FOUR", "fourth");
        v.check();

        std::string three = c.typed;
        three.replace(three.find("third"), 5, "fourth");
        const std::string undone[] = {three, three.substr(0, three.size() - 6), mine,
                                      "---\nupdated: second\n---\n# A\n\nbody\n ONE",
                                      "---\nupdated: second\n---\n# A\n\nbody\n"};
        for (const std::string& want : undone) {
            ASSERT_TRUE(doc.undo()) << want;
            EXPECT_EQ(v.text(n), want);
        }
        EXPECT_FALSE(doc.undo());
        while (doc.redo()) {
        }
        EXPECT_EQ(v.text(n), three + " FOUR");
    }
}

// A note without versions keeps the text it showed; the other program's follows at the pace of
// the person's own versions, and is kept before a save writes over it.
TEST(ReloadChanged, ANoteReadAgainKeepsTheTextItShowedAndTheOtherBeforeItIsWrittenOver) {
    struct Case {
        const char* name;
        std::string outside;
        std::vector<std::pair<std::string, bool>> kept;
    };
    const std::string huge(kNoteSizeLimit + 1, 'x');
    const Case cases[] = {
        {"no versions yet", "theirs", {{"shown here", false}}},
        {"grown too large", huge, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        OpenNote& n = v.open("a.md", "shown here");
        replace_by_rename(v.root / "a.md", c.outside);
        v.check();
        ASSERT_NE(v.text(n), "shown here");
        EXPECT_EQ(kept_versions(v.app, "a.md"), c.kept);
    }
    ReloadVault v;
    OpenNote& n = v.open("a.md", "shown here");
    replace_by_rename(v.root / "a.md", "theirs");
    v.check();
    n.editor.doc.select_all();
    n.editor.doc.insert_text("mine");
    ASSERT_EQ(save_document(v.app, 0, true, v.clock), std::nullopt);
    EXPECT_EQ(kept_versions(v.app, "a.md"),
              (std::vector<std::pair<std::string, bool>>{{"shown here", false}, {"theirs", true}, {"mine", false}}));
}

TEST(ReloadChanged, BoardsAndDrawingsReadAgainUnlessChangedOrUnreadable) {
    ReloadVault v;
    TextBoard* board = &v.open_board("plan.canvas", "one");
    TextBoard* drawing = &v.open_board("sketch.excalidraw", "lines");

    rewrite(v.root / "plan.canvas", "not a board", 5);
    v.check();
    EXPECT_EQ(board->text, "one");
    EXPECT_EQ(v.app.status.text, "Couldn't read the changed plan, so it stays as shown, read-only");
    v.app.status.text.reset();
    v.check();  // the stamp moved on: the same content is not read again
    EXPECT_EQ(board->reads, 1);

    rewrite(v.root / "plan.canvas", "two", 10);
    rewrite(v.root / "sketch.excalidraw", "more lines", 5);
    v.check();
    EXPECT_EQ(board->text, "two");
    EXPECT_EQ(drawing->text, "more lines");
    EXPECT_FALSE(v.app.boards[0].changed());
    EXPECT_EQ(v.app.boards[0].seen_revision, board->revision());
    EXPECT_EQ(v.app.status.text, "“sketch” changed on disk, and was read again");

    board->edit();  // unsaved: left alone
    rewrite(v.root / "plan.canvas", "three", 20);
    v.check();
    EXPECT_EQ(board->text, "two");
}

// A board changed by another program while it had edits of its own: the save writes the board's
// text, and the other program's goes to Recently deleted, from where it can be put back.
TEST(ReloadChanged, ABoardChangedOnBothSidesKeepsTheOtherInRecentlyDeleted) {
    ReloadVault v;
    TextBoard* board = &v.open_board("plan.canvas", "one");
    board->text = "mine";
    board->edit();
    rewrite(v.root / "plan.canvas", "theirs", 5);
    v.check();
    EXPECT_EQ(board->text, "mine") << "unsaved: not read again";
    ASSERT_EQ(save_board(v.app, 0, v.clock), std::nullopt);
    EXPECT_EQ(read_file(v.root / "plan.canvas"), "mine");
    EXPECT_EQ(v.app.status.text,
              "\u201cplan\u201d was changed outside tavrik too: yours is saved, and the other is in Recently deleted");
    const std::vector<TrashItem> trashed = list_trash(*v.app.fs);
    ASSERT_EQ(trashed.size(), 1u);
    const std::optional<std::string> file = trash_item_file(trashed[0]);
    ASSERT_TRUE(file);
    FsResult<std::string> other = v.app.fs->read(*file);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, "theirs");
    // A save with no change on the other side trashes nothing.
    board->text = "mine again";
    board->edit();
    ASSERT_EQ(save_board(v.app, 0, v.clock), std::nullopt);
    EXPECT_EQ(list_trash(*v.app.fs).size(), 1u);
    EXPECT_EQ(read_file(v.root / "plan.canvas"), "mine again");
}

// Only text that differs from what the tab last read or wrote counts as changed outside: a file
// merely touched, or holding the tab's own last save, is written over with nothing trashed.
TEST(ReloadChanged, ABoardSaveTrashesOnlyTextTheTabNeverHad) {
    enum class Outside { nothing, touch, rewrite };
    struct Case {
        const char* name;
        const char* file;
        bool saved_first;  // edited and saved once ("first") before the other program's step
        Outside outside;
        std::string theirs;  // what a rewrite writes
        std::vector<std::string> trashed;
    };
    const Case cases[] = {
        {"board saved twice", "plan.canvas", true, Outside::nothing, "", {}},
        {"board touched after opening", "plan.canvas", false, Outside::touch, "", {}},
        {"drawing touched after opening", "sketch.excalidraw", false, Outside::touch, "", {}},
        {"board touched after its own save", "plan.canvas", true, Outside::touch, "", {}},
        {"board rewritten with its own save", "plan.canvas", true, Outside::rewrite, "first", {}},
        {"board changed after its own save", "plan.canvas", true, Outside::rewrite, "theirs", {"theirs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        const std::filesystem::path path = v.root / c.file;
        TextBoard& board = v.open_board(c.file, "one");
        const auto save = [&] {
            return c.file == std::string_view("plan.canvas") ? save_board(v.app, 0, v.clock)
                                                            : save_drawing(v.app, 0, v.clock);
        };
        if (c.saved_first) {
            board.text = "first";
            board.edit();
            ASSERT_EQ(save(), std::nullopt);
        }
        board.text = "mine";
        board.edit();
        if (c.outside == Outside::rewrite) rewrite(path, c.theirs, 5);
        if (c.outside == Outside::touch)
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
        v.check();
        ASSERT_EQ(board.text, "mine") << "unsaved: not read again";
        ASSERT_EQ(save(), std::nullopt);
        EXPECT_EQ(read_file(path), "mine");
        std::vector<std::string> trashed;
        for (const TrashItem& item : list_trash(*v.app.fs)) {
            const std::optional<std::string> file = trash_item_file(item);
            ASSERT_TRUE(file);
            FsResult<std::string> text = v.app.fs->read(*file);
            trashed.push_back(text ? *text : "?");
        }
        EXPECT_EQ(trashed, c.trashed);
        EXPECT_EQ(v.app.status.text.has_value(), !c.trashed.empty()) << v.app.status.text.value_or("");
    }
}

TEST(ReloadChanged, AVaultNotOnDiskNeverReloads) {
    App app;
    auto mem = std::make_shared<MemFs>("/vault");
    app.fs = mem;
    app.vault_path = std::filesystem::path("/vault");
    ASSERT_TRUE(mem->write("a.md", "one"));
    open_document(app, "/vault/a.md", true, {}, 0);
    ASSERT_EQ(app.notes.size(), 1u);
    ASSERT_TRUE(mem->write("a.md", "two, longer"));
    reload_changed_documents(app, true, 1);
    EXPECT_EQ(app.notes[0].editor.doc.rope().to_string(), "one");
}

// The program's own board editor: a changed file that drops entries is shown read-only with
// the notice; one that isn't a board leaves the board as shown, read-only, and never saved.
TEST(ReloadChanged, ABoardReadAgainStaysReadOnlyWhenItLosesEntries) {
    ReloadVault v;
    const auto plan = v.root / "plan.canvas";
    write_file(plan, R"({"nodes":[{"id":"a","type":"text","text":"A"}]})");
    open_document(v.app, plan, true, {}, v.clock);
    ASSERT_EQ(v.app.boards.size(), 1u);
    BoardEditor& board = *v.app.boards[0].editor;
    EXPECT_FALSE(board.read_only());
    rewrite(plan, R"({"nodes":[{"id":"a","type":"text","text":"A"},42]})", 5);
    v.check();
    EXPECT_TRUE(board.read_only());
    EXPECT_EQ(board.losses(), 1u);
    auto posted = v.app.notices.queue.try_recv();
    ASSERT_TRUE(posted.has_value());
    const Notice& notice = std::get<notice_message::Post>(*posted.value).notice;
    EXPECT_EQ(notice.heading, "This board opens read-only");
    EXPECT_EQ(notice.text, "plan holds 1 entry or value tavrik can't read. Saving would lose it, so the board is shown "
                           "read-only.");
    rewrite(plan, "not a board", 10);
    v.check();
    EXPECT_TRUE(board.read_only());
    EXPECT_EQ(v.app.status.text, "Couldn't read the changed plan, so it stays as shown, read-only");
    board.add_text_card("B", {0, 0});
    EXPECT_FALSE(v.app.boards[0].changed());
    EXPECT_EQ(read_file(plan), "not a board");
}

// A board file past what a frame reads: `cards` text cards, each saying `word`.
std::string large_canvas(const std::string& word, int cards) {
    std::string text = R"({"nodes":[)";
    for (int i = 0; i < cards; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":"c)" + std::to_string(i) + R"(","type":"text","text":")" + word + " " + std::string(80, 'x') +
                R"(","x":)" + std::to_string(i * 10) + R"(,"y":0,"width":100,"height":60})";
    }
    text += "]}";
    EXPECT_GT(text.size(), kBoardReadInFrame);
    return text;
}

// Frames until the open board's load or reload is in, or a deadline.
void until_taken(ReloadVault& v) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((v.app.boards[0].loading || v.app.boards[0].reloading) && std::chrono::steady_clock::now() < deadline) {
        take_board_loads(v.app, v.clock);
        v.clock += 0.1;
        reload_changed_documents(v.app, false, v.clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(v.app.boards[0].loading || v.app.boards[0].reloading);
}

// A large board changed on disk is read and parsed by a worker while its tab goes on showing what
// it had; a later frame puts the new board in as one undo step. A tab edited meanwhile keeps its
// edits and the stamp it had, and a file that makes no board leaves the tab read-only, as a
// reload in the frame does.
TEST(ReloadChanged, ALargeBoardChangedOnDiskIsReadAgainOnAWorker) {
    enum class Then { nothing, edit, break_file };
    struct Case {
        const char* name;
        Then then;
    };
    for (const Case c : {Case{"replaced", Then::nothing}, Case{"edited meanwhile", Then::edit},
                         Case{"no board", Then::break_file}}) {
        SCOPED_TRACE(c.name);
        ReloadVault v;
        const auto plan = v.root / "plan.canvas";
        write_file(plan, large_canvas("old", 3000));
        open_document(v.app, plan, true, {}, v.clock);
        ASSERT_EQ(v.app.boards.size(), 1u);
        until_taken(v);
        OpenBoard& record = v.app.boards[0];
        ASSERT_EQ(record.editor->board()->nodes.size(), 3000u);
        const std::optional<FileStamp> opened = record.file_stamp;

        rewrite(plan, c.then == Then::break_file ? "{" + large_canvas("new", 3500) : large_canvas("new", 3500), 5);
        v.check();
        ASSERT_TRUE(record.reloading) << "read by a worker";
        EXPECT_EQ(record.editor->board()->nodes.size(), 3000u) << "the tab shows what it had meanwhile";
        if (c.then == Then::edit) record.editor->add_text_card("mine", {0, 0});
        until_taken(v);

        const Board& shown = *record.editor->board();
        switch (c.then) {
        case Then::nothing:
            ASSERT_EQ(shown.nodes.size(), 3500u);
            EXPECT_EQ(std::get<TextCard>(shown.nodes[0].kind).text.substr(0, 4), "new ");
            EXPECT_EQ(v.app.status.text, "“plan” changed on disk, and was read again");
            EXPECT_FALSE(record.changed());
            EXPECT_EQ(record.file_digest, blake3(read_file(plan)));
            ASSERT_EQ(shown.undo.size(), 1u);
            EXPECT_EQ(shown.undo.back().nodes.size(), 3000u) << "one undo step back to what it showed";
            break;
        case Then::edit:
            EXPECT_EQ(shown.nodes.size(), 3001u);
            EXPECT_TRUE(record.changed());
            EXPECT_EQ(record.file_stamp, opened);
            break;
        case Then::break_file:
            EXPECT_EQ(shown.nodes.size(), 3000u);
            EXPECT_TRUE(record.editor->read_only());
            EXPECT_EQ(v.app.status.text, "Couldn't read the changed plan, so it stays as shown, read-only");
            break;
        }
        v.check();  // the same content is not read again
        EXPECT_FALSE(record.reloading);
    }
}

}  // namespace
}  // namespace tavrik
