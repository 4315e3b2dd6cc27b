#include "app/area/editors/board_tab.h"

#include "app/commands/runner/command_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/commands/item_lists/plugin_places.h"
#include "app/frame/plugin_bridge/board_asks.h"
#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/view_pump.h"
#include "app/plugins/views/view_requests.h"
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

// The app on a vault at `root` whose board files are scripted, with "b.canvas" open.
std::shared_ptr<ScriptedFiles> open_scripted_board(App& app, const std::filesystem::path& root) {
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    auto files = std::make_shared<ScriptedFiles>();
    app.board_files = files;
    write_file(root / "b.canvas", "{}");
    open_document(app, root / "b.canvas", true, {}, 0);
    return files;
}

TEST(BoardTab, TakesTheFocusOnceAndActsOnItsResponse) {
    const auto root = make_temp_dir("tavrik-board-tab");
    App app;
    write_file(root / "notes/a.md", "A");
    const std::shared_ptr<ScriptedFiles> files = open_scripted_board(app, root);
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

// A card's right-click: the board's entries, a separator, then the plugins' "board-card" items
// grouped per plugin, each handed the card's link.
TEST(BoardTab, ACardsMenuEndsWithThePluginsItemsGrouped) {
    const auto root = make_temp_dir("tavrik-board-menu");
    App app;
    const std::shared_ptr<ScriptedFiles> files = open_scripted_board(app, root);
    for (const auto& [plugin, key, place] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"ann.cards", "pin", "board-card"}, {"bob.one", "mark", "board-card"}, {"ann.cards", "unpin", "board-card"},
             {"cat.canvas", "tidy", "board"}})
        add_zone_entry(app, ZoneEntry{plugin, key, "Do " + key, place, std::nullopt, std::nullopt});
    CommandGui gui;
    Harness h;
    files->last->next.menu = std::tuple(5.0f, 6.0f, BoardMenuTarget(board_target::Card{"c1"}));
    h.frame([&] { board_tab_ui(app, gui, 0, ImRect(0, 0, 800, 600), true, 1); });
    ASSERT_TRUE(app.context_menu);
    const std::vector<MenuEntry>& entries = app.context_menu->entries;
    ASSERT_GE(entries.size(), 4u);
    EXPECT_FALSE(std::holds_alternative<MenuSeparator>(entries[entries.size() - 4].entry)) << "one separator only";
    EXPECT_TRUE(std::holds_alternative<MenuSeparator>(entries[entries.size() - 3].entry));
    const auto& ann = std::get<MenuSubmenu>(entries[entries.size() - 2].entry);
    EXPECT_EQ(ann.label, "ann.cards");
    ASSERT_EQ(ann.entries.size(), 2u);
    const auto& bob = std::get<MenuItem>(entries.back().entry);
    EXPECT_EQ(bob.label, "Do mark");
    EXPECT_EQ(std::get<note_action::PluginItem>(std::get<ItemAction>(bob.action)).value, PlainData("b.canvas#^c1"));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// A card is a plugin's while its plugin data names a kind a plugin registered, exactly; drawing
// it asks that plugin for the card's own view of this board, stamped by the card's fields.
TEST(BoardTab, PluginCardsAreTheRegisteredKindsAndDrawnByTheirPlugin) {
    App app;
    register_board_card_kind(app, BoardCardKind{"p.one", "task", "A task", std::nullopt, PlainData(ValueMap{}), 240, 160});
    const BoardNode made = new_plugin_card(app.plugins->board_card_kinds[0], 0, 0);
    Harness h;
    BoardParams params;
    h.frame([&] { params = board_params(app, "/v/b.canvas"); });
    ASSERT_TRUE(params.is_plugin_card && params.draw_plugin_card);
    EXPECT_TRUE(params.is_plugin_card(made));
    const struct {
        const char* mark;
        bool plugins;
    } cases[] = {
        {R"({"card":"p.one/task","data":[1]})", true},
        {R"({"card":"p.one/Task"})", false},  // letter case counts
        {R"({"card":"p.two/task"})", false},  // another plugin's
        {R"({"card":"p.one/task/x"})", false},  // the key keeps the second slash
        {R"({"card":"p.one"})", false},
        {R"({"card":7})", false},
        {R"("p.one/task")", false},
    };
    for (const auto& c : cases) {
        BoardNode card = made;
        card.extra["tavrik"] = nlohmann::json::parse(c.mark);
        EXPECT_EQ(params.is_plugin_card(card), c.plugins) << c.mark;
    }
    BoardNode plain = made;
    plain.extra.clear();
    EXPECT_FALSE(params.is_plugin_card(plain));

    h.frame([&] { params.draw_plugin_card(made, ImRect(0, 0, 200, 100)); });
    ASSERT_EQ(plugin_views(app).requests.size(), 1u);
    const PluginViewRequest asked = plugin_views(app).requests[0];
    EXPECT_EQ(asked.key.plugin, "p.one");
    EXPECT_EQ(asked.key.id, "board/task/" + made.id);
    EXPECT_EQ(asked.key.path, std::filesystem::path("/v/b.canvas"));
    EXPECT_EQ(asked.stamp, board_card_stamp(made));
    BoardNode moved = made;
    moved.x += 1;
    EXPECT_NE(board_card_stamp(moved), board_card_stamp(made));

    // Its plugin not running: the card's view is empty. Stopped: the kind is forgotten and
    // the card is an ordinary text card again.
    pump_plugin_views(app, 0);
    const auto stored = plugin_views(app).views.find(asked.key);
    ASSERT_NE(stored, plugin_views(app).views.end());
    forget_plugin_ui(app, "p.one");
    EXPECT_FALSE(params.is_plugin_card(made));
}

// With no kind registered no card is asked about; the frame after a plugin registers one, its
// cards are found.
TEST(BoardTab, CardsAreAskedAboutOnlyWhileAKindIsRegistered) {
    App app;
    Harness h;
    BoardParams params;
    h.frame([&] { params = board_params(app, "/v/b.canvas"); });
    EXPECT_FALSE(params.is_plugin_card);
    register_board_card_kind(app, BoardCardKind{"p.one", "task", "A task", std::nullopt, PlainData(ValueMap{}), 240, 160});
    h.frame([&] { params = board_params(app, "/v/b.canvas"); });
    ASSERT_TRUE(params.is_plugin_card);
    EXPECT_TRUE(params.is_plugin_card(new_plugin_card(app.plugins->board_card_kinds[0], 0, 0)));
    forget_plugin_ui(app, "p.one");
    h.frame([&] { params = board_params(app, "/v/b.canvas"); });
    EXPECT_FALSE(params.is_plugin_card);
}

}  // namespace
}  // namespace tavrik
