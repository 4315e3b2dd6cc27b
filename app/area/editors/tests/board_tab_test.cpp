#include "app/area/editors/board_tab.h"

#include "app/commands/runner/command_runner.h"

#include <gtest/gtest.h>

#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"
#include "ui/kit/harness/harness.h"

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
    BoardResponse show(const ImRect&, const BoardParams&) override { return std::exchange(next, BoardResponse{}); }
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
    CommandGui gui;
    Harness h;

    app.focus_editor_request = true;
    h.frame([&] { board_tab_ui(app, gui, 0, area, false, 1); });  // its group is not the focused one
    EXPECT_EQ(board.focused, 0);
    app.pending_dialog = dialog_kind::CouldntSaveNote{"x", 1};
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 1); });  // a dialog is open
    EXPECT_EQ(board.focused, 0);
    app.pending_dialog.reset();
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 1); });
    EXPECT_EQ(board.focused, 1);
    EXPECT_FALSE(app.focus_editor_request);
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 1); });
    EXPECT_EQ(board.focused, 1);

    std::error_code ec;
    board.next.append_to_note = {"notes/a.md", "[[b.canvas]]"};
    board.next.menu = std::tuple(12.0f, 34.0f, BoardMenuTarget(board_target::Canvas{{1, 2}}));
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 2); });
    EXPECT_EQ(read_file(root / "notes/a.md"), "A\n[[b.canvas]]\n");
    ASSERT_TRUE(app.context_menu);
    EXPECT_EQ(app.context_menu->x, 12.0f);
    EXPECT_EQ(app.context_menu->opened_at, 2.0);

    board.next.open = CardLink{std::nullopt, "notes/a.md"};
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 3); });
    ASSERT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.notes[0].path, root / "notes/a.md");
    // A card's path that leaves the vault opens nothing and appends to nothing.
    write_file(root.parent_path() / "outside.md", "O");
    board.next.open = CardLink{std::nullopt, "../outside.md"};
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 3); });
    EXPECT_EQ(app.notes.size(), 1u);
    EXPECT_EQ(app.status.text.value_or(""), "“../outside.md” isn't in this vault");
    board.next.append_to_note = {"notes/../../outside.md", "[[b.canvas]]"};
    h.frame([&] { board_tab_ui(app, gui, 0, area, true, 4); });
    EXPECT_EQ(app.status.text.value_or(""), "“notes/../../outside.md” isn't in this vault");
    EXPECT_EQ(read_file(root.parent_path() / "outside.md"), "O");
    std::filesystem::remove(root.parent_path() / "outside.md", ec);
    std::filesystem::remove_all(root, ec);
}

// Says which cards are its own and records what it was asked to draw.
class CardPlugins final : public PluginHost {
public:
    std::vector<std::string> drawn;
    Result<void> approve_plugin(App&, std::string_view, std::span<const dialog_kind::PluginAsk>, double) override {
        return {};
    }
    Result<void> install_previewed_plugin(App&, std::shared_ptr<dialog_kind::PluginPreview>) override { return {}; }
    Result<void> remove_plugin(App&, std::string_view, bool) override { return {}; }
    void send_dialog_answer(App&, std::string_view, std::string_view, std::size_t) override {}
    bool is_plugin_card(const BoardNode& card) override { return card.id == "mine"; }
    Result<void> draw_plugin_card(App&, const BoardNode& card, const ImRect& area) override {
        drawn.push_back(card.id + " " + std::to_string(static_cast<int>(area.GetWidth())));
        return {};
    }
};

TEST(BoardTab, PluginCardsAreAskedOfThePluginHost) {
    App app;
    BoardNode mine{"mine", std::nullopt, TextCard{"x"}, {}};
    BoardNode other{"other", std::nullopt, TextCard{"y"}, {}};
    // The host of this build has no plugin cards, and a card it is asked to draw says why.
    Harness h;
    BoardParams params;
    h.frame([&] {
        params = board_params(app, "b.canvas");
        ASSERT_TRUE(params.is_plugin_card && params.draw_plugin_card);
        EXPECT_FALSE(params.is_plugin_card(mine));
        params.draw_plugin_card(mine, ImRect(0, 0, 100, 50));
    });

    auto plugins = std::make_shared<CardPlugins>();
    app.dialog_hosts.plugins = plugins;
    h.frame([&] { params = board_params(app, "b.canvas"); });
    EXPECT_TRUE(params.is_plugin_card(mine));
    EXPECT_FALSE(params.is_plugin_card(other));
    params.draw_plugin_card(mine, ImRect(0, 0, 100, 50));
    EXPECT_EQ(plugins->drawn, (std::vector<std::string>{"mine 100"}));
}

}  // namespace
}  // namespace tavrik
