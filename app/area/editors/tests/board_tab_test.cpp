#include "app/notes/documents/board_tab.h"

#include <gtest/gtest.h>

#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

// Hands back the response a test put in it, once.
class ScriptedBoard final : public BoardEditor {
public:
    BoardResponse next;
    int focused = 0;
    std::uint64_t revision() const override { return 0; }
    std::string write_text() const override { return "{}"; }
    Reload reload(std::string_view) override { return Reload::Same; }
    BoardResponse show(const ImRect&) override { return std::exchange(next, BoardResponse{}); }
    void focus_canvas() override { ++focused; }
};

class ScriptedFiles final : public BoardFiles {
public:
    ScriptedBoard* last = nullptr;
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view, std::uint64_t) override {
        auto b = std::make_unique<ScriptedBoard>();
        last = b.get();
        return std::unique_ptr<BoardEditor>(std::move(b));
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view, std::uint64_t) override {
        return make_error("no");
    }
};

TEST(BoardTab, TakesTheFocusOnceAndActsOnItsResponse) {
    const auto root = make_temp_dir("tavrik-board-tab");
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    auto files = std::make_shared<ScriptedFiles>();
    app.board_files = files;
    write_file(root / "b.canvas", "{}");
    write_file(root / "notes/a.md", "A");
    open_document(app, root / "b.canvas", true, {}, 0);
    ScriptedBoard& board = *files->last;
    const ImRect area(0, 0, 800, 600);

    app.focus_editor_request = true;
    board_tab_ui(app, 0, area, false, 1);  // its group is not the focused one
    EXPECT_EQ(board.focused, 0);
    app.pending_dialog = dialog_kind::CouldntSaveNote{"x", 1};
    board_tab_ui(app, 0, area, true, 1);  // a dialog is open
    EXPECT_EQ(board.focused, 0);
    app.pending_dialog.reset();
    board_tab_ui(app, 0, area, true, 1);
    EXPECT_EQ(board.focused, 1);
    EXPECT_FALSE(app.focus_editor_request);
    board_tab_ui(app, 0, area, true, 1);
    EXPECT_EQ(board.focused, 1);

    board.next.add_link = {root / "notes/a.md", "[[b.canvas]]"};
    board.next.context_menu = std::tuple(12.0f, 34.0f, BoardMenuTarget(board_target::Canvas{{1, 2}}));
    board_tab_ui(app, 0, area, true, 2);
    EXPECT_EQ(read_file(root / "notes/a.md"), "A\n[[b.canvas]]\n");
    ASSERT_TRUE(app.context_menu);
    EXPECT_EQ(app.context_menu->x, 12.0f);
    EXPECT_EQ(app.context_menu->opened_at, 2.0);

    board.next.open_card = CardLink{std::nullopt, "notes/a.md"};
    board_tab_ui(app, 0, area, true, 3);
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0].path, root / "notes/a.md");
    board.next.open_card = CardLink{std::nullopt, "../outside.md"};
    board_tab_ui(app, 0, area, true, 3);
    EXPECT_EQ(app.notes.size(), 1u);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace tavrik
