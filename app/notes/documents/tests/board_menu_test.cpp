#include "app/notes/documents/board_menu.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/desktop/clipboard.h"
#include "app/desktop/shell.h"
#include "app/frame/overlays/run_note_action.h"
#include "app/frame/plugin_bridge/board_asks.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

// A board editor double that answers the menu queries and records the operations.
class MenuBoard final : public BoardEditor {
public:
    std::map<std::string, BoardCardInfo> cards;
    std::map<std::string, BoardArrowInfo> arrows;
    std::vector<std::string> selected;
    std::vector<std::string> calls;

    std::uint64_t revision() const override { return revision_; }
    std::string write_text() const override { return "{}"; }
    Reload reload(std::string_view) override { return Reload::Same; }
    std::vector<std::string> selection() const override { return selected; }
    std::optional<BoardCardInfo> card(std::string_view id) const override {
        auto it = cards.find(std::string(id));
        return it == cards.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<BoardArrowInfo> arrow(std::string_view id) const override {
        auto it = arrows.find(std::string(id));
        return it == arrows.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<BoardPoint> pointer_point() const override { return BoardPoint{5, 6}; }
    std::optional<std::string> copy_selection() const override {
        if (selected.empty()) return std::nullopt;
        return "copied:" + selected.front();
    }
    void focus_canvas() override { calls.push_back("focus"); }
    void add_text_card(std::string_view text, BoardPoint at) override {
        calls.push_back("card " + std::string(text) + std::to_string(int(at.x)));
        ++revision_;
    }
    void delete_selection() override {
        calls.push_back("delete");
        ++revision_;
    }
    void set_arrow_style(std::string_view id, std::string_view key, std::optional<std::string> v) override {
        calls.push_back("style " + std::string(id) + " " + std::string(key) + "=" + v.value_or("none"));
    }

private:
    std::uint64_t revision_ = 0;
};

class MenuFiles final : public BoardFiles {
public:
    MenuBoard* last = nullptr;
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view, std::uint64_t) override {
        auto board = std::make_unique<MenuBoard>();
        last = board.get();
        return std::unique_ptr<BoardEditor>(std::move(board));
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view, std::uint64_t) override {
        return make_error("no");
    }
};

struct Fixture {
    std::filesystem::path root = make_temp_dir("tavrik-board-menu");
    App app;
    std::shared_ptr<MenuFiles> files = std::make_shared<MenuFiles>();
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
    MenuBoard* board = nullptr;
    TabId tab = 0;
    explicit Fixture(bool in_vault = true) {
        if (in_vault) {
            std::filesystem::create_directories(root / "vault");
            app.vault_path = root / "vault";
            app.fs = std::make_shared<DiskFs>(root / "vault");
        }
        app.board_files = files;
        app.clipboard = clipboard;
        write_file(root / "vault/plans/trip.canvas", "{}");
        open_document(app, root / "vault/plans/trip.canvas", true, {}, 0);
        board = files->last;
        tab = app.boards.at(0).tab_id;
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::vector<MenuEntry> menu(const BoardMenuTarget& t) { return board_menu_entries(app, app.boards[0], t); }
};

std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const MenuEntry& e : entries) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, MenuSeparator>) out.push_back("-");
                else out.push_back(v.label);
            },
            e.entry);
    }
    return out;
}

std::vector<std::string> checked(const MenuChoices& c) {
    std::vector<std::string> out;
    for (const MenuChoice& x : c.choices) {
        if (x.checked) out.push_back(x.label);
    }
    return out;
}

const MenuChoices& choices(const std::vector<MenuEntry>& entries, std::string_view label) {
    for (const MenuEntry& e : entries) {
        if (const auto* c = std::get_if<MenuChoices>(&e.entry); c && c->label == label) return *c;
    }
    throw std::runtime_error("no such choice list");
}

TEST(BoardMenu, CanvasCardAndArrowEntries) {
    Fixture f;
    EXPECT_EQ(labels(f.menu(board_target::Canvas{{10, 20}})),
              (std::vector<std::string>{"Add a card", "Add a group", "Paste", "-", "Select all", "Show everything", "-",
                                        "Export…"}));

    f.board->cards["g"] = {"group", std::nullopt};
    f.board->cards["t"] = {"text", "3"};
    f.board->cards["f"] = {"file", "#ff0000", "notes/a.md"};
    f.board->cards["x"] = {"mystery", std::nullopt};
    const std::vector<std::string> tail = {"Color", "-", "Bring to front", "Send to back", "Duplicate", "Copy",
                                           "Copy a link to it", "Cut", "-", "Delete"};
    auto with = [&](std::string first) {
        std::vector<std::string> v{std::move(first)};
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    EXPECT_EQ(labels(f.menu(board_target::Card{"g"})), with("Rename"));
    EXPECT_EQ(labels(f.menu(board_target::Card{"t"})), with("Edit"));
    EXPECT_EQ(labels(f.menu(board_target::Card{"f"})), with("Open"));
    EXPECT_EQ(labels(f.menu(board_target::Card{"x"})), tail);
    EXPECT_EQ(checked(choices(f.menu(board_target::Card{"t"}), "Color")), std::vector<std::string>{"Yellow"});
    EXPECT_TRUE(checked(choices(f.menu(board_target::Card{"f"}), "Color")).empty());  // a hex colour
    f.board->selected = {"t", "g"};
    auto grouped = f.menu(board_target::Card{"t"});
    EXPECT_EQ(labels(grouped), with("Group them"));
    EXPECT_EQ(checked(choices(grouped, "Color")), std::vector<std::string>{"Yellow"});
    const auto& group_action = std::get<BoardAction>(std::get<MenuItem>(grouped[0].entry).action);
    EXPECT_EQ(std::get<board_action::AddGroup>(group_action.action).at, (BoardPoint{5, 6}));

    f.board->arrows["a"] = {"", std::nullopt, false, true, "a-star", "short-dashed"};
    auto arrow = f.menu(board_target::Arrow{"a"});
    EXPECT_EQ(labels(arrow), (std::vector<std::string>{"Name it", "-", "Arrowheads", "Line", "Pattern", "Color", "-",
                                                       "Delete"}));
    EXPECT_EQ(checked(choices(arrow, "Line")), std::vector<std::string>{"Elbow"});
    EXPECT_EQ(checked(choices(arrow, "Pattern")), std::vector<std::string>{"Dashed"});
    EXPECT_EQ(checked(choices(arrow, "Arrowheads")), std::vector<std::string>{"At the end"});
    f.board->arrows["a"].label = "goes to";
    EXPECT_EQ(labels(f.menu(board_target::Arrow{"a"}))[0], "Rename");
    auto missing = f.menu(board_target::Arrow{"nope"});
    EXPECT_EQ(labels(missing)[0], "Name it");
    EXPECT_EQ(checked(choices(missing, "Color")), std::vector<std::string>{"No color"});
    EXPECT_EQ(checked(choices(missing, "Line")), std::vector<std::string>{"Curved"});

    // A second right-click replaces the first menu.
    open_board_menu(f.app, f.tab, board_target::Card{"t"}, 1, 2, 3.0);
    open_board_menu(f.app, f.tab, board_target::Canvas{{0, 0}}, 4, 5, 6.0);
    ASSERT_TRUE(f.app.context_menu);
    EXPECT_EQ(f.app.context_menu->x, 4);
    EXPECT_EQ(labels(f.app.context_menu->entries)[0], "Add a card");
}

TEST(BoardMenu, ActionsReachTheirBoard) {
    Fixture f;
    run_board_menu_action(f.app, f.tab, board_action::CopyLink{"c1"}, 0);
    EXPECT_EQ(f.clipboard->text(), "[[plans/trip.canvas#^c1]]");
    EXPECT_EQ(f.app.status.text, "A link to that card is on the clipboard");
    run_board_menu_action(f.app, f.tab, board_action::AddCard{{7, 8}}, 0);
    run_board_menu_action(f.app, f.tab, board_action::Cut{}, 0);  // nothing selected: nothing
    f.board->selected = {"c1"};
    run_board_menu_action(f.app, f.tab, board_action::Cut{}, 0);
    EXPECT_EQ(f.clipboard->text(), "copied:c1");
    run_board_menu_action(f.app, f.tab, board_action::SetArrowStyle{"a", "path", std::nullopt}, 0);
    EXPECT_EQ(f.board->calls, (std::vector<std::string>{"focus", "card 7", "focus", "focus", "delete", "focus",
                                                         "style a path=none"}));
    run_board_menu_action(f.app, f.tab, board_action::Export{}, 0);
    ASSERT_TRUE(f.app.board_export);
    EXPECT_TRUE(f.app.board_export->selection_only);
    EXPECT_EQ(f.app.board_export->scale, 2.0f);
    f.board->selected.clear();
    run_board_menu_action(f.app, f.tab, board_action::Export{}, 0);
    EXPECT_FALSE(f.app.board_export->selection_only);
    // A board closed after its menu opened: nothing happens.
    run_board_menu_action(f.app, 999, board_action::AddCard{{0, 0}}, 0);
    EXPECT_EQ(f.board->calls.size(), 9u);  // two more focus calls for the exports
}

// "Open" on a card goes where a double-click on it goes: a link card's address to the
// desktop, a file card's file into a tab.
TEST(BoardMenu, OpenFollowsTheCardsLinkAsADoubleClickDoes) {
    Fixture f;
    auto shell = std::make_shared<RecordingShell>();
    f.app.shell = shell;
    f.board->cards["l"] = {"link", std::nullopt, std::nullopt, "https://example.com/a"};
    f.board->cards["f"] = {"file", std::nullopt, "notes/plan.md", std::nullopt};
    f.board->cards["t"] = {"text", std::nullopt};
    write_file(f.root / "vault/notes/plan.md", "# Plan\n");

    run_note_action(f.app, BoardAction{f.tab, board_action::Open{"l"}}, 0);
    EXPECT_EQ(shell->calls(), (std::vector<RecordingShell::Call>{{"url", "https://example.com/a", false}}));
    EXPECT_FALSE(f.app.status.text && f.app.status.text->find("in this build") != std::string::npos);
    run_note_action(f.app, BoardAction{f.tab, board_action::Open{"f"}}, 0);
    ASSERT_EQ(f.app.notes.size(), 1u);
    EXPECT_EQ(f.app.notes[0].path, f.root / "vault/notes/plan.md");
    // A text card, or a card gone since the menu opened, opens nothing.
    run_note_action(f.app, BoardAction{f.tab, board_action::Open{"t"}}, 0);
    run_note_action(f.app, BoardAction{f.tab, board_action::Open{"gone"}}, 0);
    EXPECT_EQ(f.app.notes.size(), 1u);
    EXPECT_EQ(shell->calls().size(), 1u);
}

// The program's own board editor behind the menu: its entries change the board, and the
// board's save writes what they did.
TEST(BoardMenu, ARealBoardTakesTheMenusActions) {
    const std::filesystem::path root = make_temp_dir("tavrik-board-menu-real");
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    auto clipboard = std::make_shared<MemoryClipboard>();
    app.clipboard = clipboard;
    write_file(root / "trip.canvas", R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":60},)"
                                     R"({"id":"b","type":"text","text":"B","x":300,"y":0,"width":100,"height":60}],)"
                                     R"("edges":[{"id":"ab","fromNode":"a","toNode":"b"}]})");
    open_document(app, root / "trip.canvas", true, {}, 0);
    ASSERT_EQ(app.boards.size(), 1u);
    const TabId tab = app.boards[0].tab_id;
    EXPECT_EQ(labels(board_menu_entries(app, app.boards[0], board_target::Arrow{"ab"})).empty(), false);
    run_board_menu_action(app, tab, board_action::SetArrowStyle{"ab", "path", "dotted"}, 0);
    run_board_menu_action(app, tab, board_action::SetArrowheads{"ab", true, false}, 0);
    run_board_menu_action(app, tab, board_action::SelectAll{}, 0);
    run_board_menu_action(app, tab, board_action::SetColour{"2"}, 0);
    run_board_menu_action(app, tab, board_action::Copy{}, 0);
    EXPECT_NE(clipboard->text().value_or("").find("\"id\":\"a\""), std::string::npos);
    EXPECT_EQ(save_board(app, 0, 1), std::nullopt);
    const std::string saved = read_file(root / "trip.canvas");
    EXPECT_NE(saved.find("\"fromEnd\":\"arrow\",\"toNode\":\"b\",\"toEnd\":\"none\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"styleAttributes\":{\"path\":\"dotted\"}"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"color\":\"2\""), std::string::npos) << saved;
    run_board_menu_action(app, tab, board_action::Delete{}, 0);
    EXPECT_EQ(save_board(app, 0, 2), std::nullopt);
    EXPECT_EQ(read_file(root / "trip.canvas"), "{\n\t\"nodes\":[],\n\t\"edges\":[]\n}");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// A plugin's card kinds are offered on the canvas menu, in the order they came; choosing one
// puts a card of its size, title and data centred on the point, and the save keeps it.
TEST(BoardMenu, APluginsCardKindIsOfferedAndPlaced) {
    const std::filesystem::path root = make_temp_dir("tavrik-board-menu-kinds");
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    write_file(root / "trip.canvas", R"({"nodes":[],"edges":[]})");
    open_document(app, root / "trip.canvas", true, {}, 0);
    ASSERT_EQ(app.boards.size(), 1u);
    const TabId tab = app.boards[0].tab_id;
    auto canvas = [&] { return board_menu_entries(app, app.boards[0], board_target::Canvas{{100.5f, 50}}); };
    EXPECT_EQ(labels(canvas())[2], "Paste");  // no kinds: no submenu

    register_board_card_kind(app, BoardCardKind{"p.one", "task", "A task", "check", PlainData(ValueMap{{"n", PlainData(2)}}),
                                                240, 160});
    register_board_card_kind(app, BoardCardKind{"p.two", "note", "A note", std::nullopt, PlainData(ValueMap{}), 100, 100});
    const std::vector<MenuEntry> entries = canvas();
    ASSERT_EQ(labels(entries)[2], "Add a plugin's card");
    const auto& sub = std::get<MenuSubmenu>(entries[2].entry);
    EXPECT_EQ(labels(sub.entries), (std::vector<std::string>{"A task", "A note"}));
    EXPECT_EQ(std::get<MenuItem>(sub.entries[0].entry).icon, "check");
    EXPECT_EQ(std::get<MenuItem>(sub.entries[1].entry).icon, "plugin");
    const auto& chosen = std::get<BoardAction>(std::get<MenuItem>(sub.entries[0].entry).action);
    run_board_menu_action(app, tab, chosen.action, 0);
    // A kind gone since the menu opened adds nothing.
    run_board_menu_action(app, tab, board_action::AddPluginCard{"p.one", "gone", {0, 0}}, 0);

    ASSERT_EQ(save_board(app, 0, 1), std::nullopt);
    const nlohmann::json saved = nlohmann::json::parse(read_file(root / "trip.canvas"));
    ASSERT_EQ(saved["nodes"].size(), 1u) << saved;
    const nlohmann::json& card = saved["nodes"][0];
    EXPECT_EQ(card["id"].get<std::string>().size(), 16u);
    EXPECT_EQ(card["type"], "text");
    EXPECT_EQ(card["text"], "A task");
    // Centred on (100.5, 50): -19.5 rounds away from zero.
    EXPECT_EQ(card["x"], -20);
    EXPECT_EQ(card["y"], -30);
    EXPECT_EQ(card["width"], 240);
    EXPECT_EQ(card["height"], 160);
    EXPECT_EQ(card["tavrik"], nlohmann::json::parse(R"({"card":"p.one/task","data":{"n":2}})"));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(BoardMenu, PluginsEntriesFollowTheBoardsOwnInTheirZone) {
    Fixture f;
    const struct {
        BoardMenuTarget target;
        std::string_view zone;
        std::string text;
    } cases[] = {
        {board_target::Canvas{{0, 0}}, "board", "plans/trip.canvas"},
        {board_target::Card{"c1"}, "board-card", "plans/trip.canvas#^c1"},
        {board_target::Arrow{"a1"}, "board-arrow", "plans/trip.canvas#^a1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board_menu_zone(c.target), c.zone);
        EXPECT_EQ(board_menu_target_text(f.app, f.app.boards[0], c.target), c.text);
    }
    MenuItem pin;
    pin.label = "Pin it";
    open_board_menu(f.app, f.tab, board_target::Canvas{{0, 0}}, 1, 2, 3.0, {MenuEntry{pin}});
    ASSERT_TRUE(f.app.context_menu);
    const std::vector<std::string> shown = labels(f.app.context_menu->entries);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Add a card");
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()), (std::vector<std::string>{"Export…", "-", "Pin it"}));
    // Without plugin entries no separator is added.
    open_board_menu(f.app, f.tab, board_target::Canvas{{0, 0}}, 1, 2, 3.0);
    EXPECT_EQ(labels(f.app.context_menu->entries).back(), "Export…");
}

TEST(BoardMenu, OutsideTheVaultTheLinkHasNoPath) {
    Fixture f(false);
    run_board_menu_action(f.app, f.tab, board_action::CopyLink{"c1"}, 0);
    EXPECT_EQ(f.clipboard->text(), "[[#^c1]]");
}

TEST(AddLinkLine, IntoTheOpenTabOrTheFile) {
    Fixture f;
    const auto dir = f.root / "vault";
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {{"", "[[trip]]\n"}, {"text", "text\n[[trip]]\n"}, {"text\n", "text\n[[trip]]\n"}};
    int n = 0;
    for (const Case& c : cases) {
        const auto path = dir / ("n" + std::to_string(n++) + ".md");
        write_file(path, c.before);
        add_link_line(f.app, path, "[[trip]]", 0);
        EXPECT_EQ(read_file(path), c.after) << c.before;
    }
    // An open tab changes in its document, one undo step; the file waits for the autosave.
    const auto open = dir / "open.md";
    write_file(open, "body");
    open_document(f.app, open, true, {}, 0);
    add_link_line(f.app, open, "[[trip]]", 0);
    Document& doc = f.app.notes.back().editor.doc;
    EXPECT_EQ(doc.rope().to_string(), "body\n[[trip]]\n");
    EXPECT_EQ(read_file(open), "body");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "body");
    // Missing notes are not made; read-only tabs are left alone.
    add_link_line(f.app, dir / "missing.md", "[[trip]]", 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.md"));
    EXPECT_TRUE(f.app.status.text->starts_with("Couldn't add the link to “missing”: ")) << *f.app.status.text;
    const auto ro = dir / "ro.md";
    write_file(ro, "x");
    open_document(f.app, ro, true, OpenOptions{std::nullopt, true}, 0);
    add_link_line(f.app, ro, "[[trip]]", 0);
    EXPECT_EQ(f.app.notes.back().editor.doc.rope().to_string(), "x");
    EXPECT_EQ(f.app.status.text, "This is only to read");
}

}  // namespace
}  // namespace tavrik
