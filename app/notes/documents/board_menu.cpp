#include "app/notes/documents/board_menu.h"

#include <algorithm>

#include "app/desktop/clipboard.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/board_card_kind.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

MenuEntry board_item(std::string label, TabId board, BoardMenuAction action, std::optional<std::string> icon,
                     bool danger = false) {
    return {MenuItem{std::move(label), std::nullopt, BoardAction{board, std::move(action)}, std::move(icon), danger}};
}

MenuEntry board_separator() { return {MenuSeparator{}}; }

MenuChoice choice(std::string label, TabId board, BoardMenuAction action, bool checked) {
    return {std::move(label), BoardAction{board, std::move(action)}, std::nullopt, checked};
}

OpenBoard* board_of_tab(App& app, TabId tab) {
    for (OpenBoard& b : app.boards) {
        if (b.tab_id == tab) return &b;
    }
    return nullptr;
}

std::vector<MenuEntry> canvas_entries(const App& app, TabId tab, BoardPoint at) {
    using namespace board_action;
    std::vector<MenuEntry> out;
    out.push_back(board_item("Add a card", tab, AddCard{at}, "new-note"));
    out.push_back(board_item("Add a group", tab, AddGroup{at}, "folder"));
    if (app.plugins && !app.plugins->board_card_kinds.empty()) {
        MenuSubmenu kinds{"Add a plugin's card", {}, std::nullopt};
        for (const BoardCardKind& kind : app.plugins->board_card_kinds) {
            MenuEntry item = board_item(kind.title, tab, AddPluginCard{kind.plugin, kind.key, at}, std::nullopt);
            std::get<MenuItem>(item.entry).icon = kind.icon.value_or("plugin");
            kinds.entries.push_back(std::move(item));
        }
        out.push_back({std::move(kinds)});
    }
    out.push_back(board_item("Paste", tab, Paste{}, "copy"));
    out.push_back(board_separator());
    out.push_back(board_item("Select all", tab, SelectAll{}, std::nullopt));
    out.push_back(board_item("Show everything", tab, ShowEverything{}, "fit"));
    out.push_back(board_separator());
    out.push_back(board_item("Export…", tab, Export{}, "canvas"));
    return out;
}

std::vector<MenuEntry> card_entries(const OpenBoard& board, const std::string& id) {
    using namespace board_action;
    const TabId tab = board.tab_id;
    std::vector<MenuEntry> out;
    const std::optional<BoardCardInfo> card = board.editor->card(id);
    if (board.editor->selection().size() >= 2) {
        const BoardPoint at = board.editor->pointer_point().value_or(board.editor->view_centre());
        out.push_back(board_item("Group them", tab, AddGroup{at}, "folder"));
    } else if (card) {
        // A text card made for a plugin's card kind counts as the plugin's only while that kind
        // is registered, and no plugin registers kinds in this build.
        if (card->type == "group") out.push_back(board_item("Rename", tab, Edit{id}, "rename"));
        else if (card->type == "text") out.push_back(board_item("Edit", tab, Edit{id}, "rename"));
        else if (card->type == "file" || card->type == "link") out.push_back(board_item("Open", tab, Open{id}, "reveal"));
    }
    out.push_back({color_menu_entries(tab, card ? card->color : std::nullopt)});
    out.push_back(board_separator());
    out.push_back(board_item("Bring to front", tab, BringToFront{}, "arrow-up"));
    out.push_back(board_item("Send to back", tab, SendToBack{}, "arrow-down"));
    out.push_back(board_item("Duplicate", tab, Duplicate{}, "copy"));
    out.push_back(board_item("Copy", tab, Copy{}, std::nullopt));
    out.push_back(board_item("Copy a link to it", tab, CopyLink{id}, "link"));
    out.push_back(board_item("Cut", tab, Cut{}, std::nullopt));
    out.push_back(board_separator());
    out.push_back(board_item("Delete", tab, Delete{}, "trash", true));
    return out;
}

std::vector<MenuEntry> arrow_entries(const OpenBoard& board, const std::string& id) {
    using namespace board_action;
    const TabId tab = board.tab_id;
    const BoardArrowInfo arrow = board.editor->arrow(id).value_or(BoardArrowInfo{});
    std::vector<MenuEntry> out;
    const bool named = arrow.label && !arrow.label->empty();
    out.push_back(board_item(named ? "Rename" : "Name it", tab, Edit{id}, "rename"));
    out.push_back(board_separator());

    MenuChoices heads{"Arrowheads", {}};
    const bool s = arrow.start_head, e = arrow.end_head;
    heads.choices.push_back(choice("None", tab, SetArrowheads{id, false, false}, !s && !e));
    heads.choices.push_back(choice("At the start", tab, SetArrowheads{id, true, false}, s && !e));
    heads.choices.push_back(choice("At the end", tab, SetArrowheads{id, false, true}, !s && e));
    heads.choices.push_back(choice("At both ends", tab, SetArrowheads{id, true, true}, s && e));
    out.push_back({std::move(heads)});

    const std::string route = arrow.route.value_or("");
    const bool straight = route == "direct";
    const bool elbow = route == "square" || route == "a-star";
    MenuChoices line{"Line", {}};
    line.choices.push_back(choice("Curved", tab, SetArrowStyle{id, "pathfindingMethod", std::nullopt}, !straight && !elbow));
    line.choices.push_back(choice("Straight", tab, SetArrowStyle{id, "pathfindingMethod", "direct"}, straight));
    line.choices.push_back(choice("Elbow", tab, SetArrowStyle{id, "pathfindingMethod", "square"}, elbow));
    out.push_back({std::move(line)});

    const std::string pattern = arrow.pattern.value_or("");
    const bool dashed = pattern == "short-dashed" || pattern == "long-dashed";
    const bool dotted = pattern == "dotted";
    MenuChoices look{"Pattern", {}};
    look.choices.push_back(choice("Solid", tab, SetArrowStyle{id, "path", std::nullopt}, !dashed && !dotted));
    look.choices.push_back(choice("Dashed", tab, SetArrowStyle{id, "path", "long-dashed"}, dashed));
    look.choices.push_back(choice("Dotted", tab, SetArrowStyle{id, "path", "dotted"}, dotted));
    out.push_back({std::move(look)});

    out.push_back({color_menu_entries(tab, arrow.color)});
    out.push_back(board_separator());
    out.push_back(board_item("Delete", tab, Delete{}, "trash", true));
    return out;
}

}  // namespace

std::string board_vault_path(const App& app, const std::filesystem::path& path) {
    return path_in_vault(app, path).value_or("");
}

MenuChoices color_menu_entries(TabId board, const std::optional<std::string>& current) {
    using namespace board_action;
    static constexpr std::pair<const char*, const char*> kColours[] = {
        {"Red", "red"}, {"Orange", "orange"}, {"Yellow", "yellow"}, {"Green", "green"}, {"Cyan", "teal"},
        {"Purple", "purple"}};
    MenuChoices out{"Color", {}};
    out.choices.push_back(choice("No color", board, SetColour{std::nullopt}, !current));
    for (std::size_t i = 0; i < std::size(kColours); ++i) {
        const std::string code = std::to_string(i + 1);
        MenuChoice c = choice(kColours[i].first, board, SetColour{code}, current == code);
        c.swatch = kColours[i].second;
        out.choices.push_back(std::move(c));
    }
    return out;
}

std::vector<MenuEntry> board_menu_entries(const App& app, const OpenBoard& board, const BoardMenuTarget& target) {
    if (!board.editor) return {};
    if (const auto* canvas = std::get_if<board_target::Canvas>(&target)) return canvas_entries(app, board.tab_id, canvas->at);
    if (const auto* card = std::get_if<board_target::Card>(&target)) return card_entries(board, card->id);
    return arrow_entries(board, std::get<board_target::Arrow>(target).id);
}

std::string_view board_menu_zone(const BoardMenuTarget& target) {
    if (std::holds_alternative<board_target::Canvas>(target)) return "board";
    if (std::holds_alternative<board_target::Card>(target)) return "board-card";
    return "board-arrow";
}

std::string board_menu_target_text(const App& app, const OpenBoard& board, const BoardMenuTarget& target) {
    const std::string path = board_vault_path(app, board.path);
    if (const auto* card = std::get_if<board_target::Card>(&target)) return path + "#^" + card->id;
    if (const auto* arrow = std::get_if<board_target::Arrow>(&target)) return path + "#^" + arrow->id;
    return path;
}

void open_board_menu(App& app, TabId tab, const BoardMenuTarget& target, float x, float y, double now,
                     std::vector<MenuEntry> plugin_entries) {
    OpenBoard* board = board_of_tab(app, tab);
    if (!board) return;
    std::vector<MenuEntry> entries = board_menu_entries(app, *board, target);
    if (!entries.empty() && !plugin_entries.empty()) entries.push_back(board_separator());
    for (MenuEntry& e : plugin_entries) entries.push_back(std::move(e));
    app.context_menu = ContextMenu{std::move(entries), x, y, now};
}

std::optional<CardLink> board_card_link(App& app, TabId tab, std::string_view id, double now) {
    if (!board_of_tab(app, tab)) return std::nullopt;
    place_tab(app, tab, now);
    OpenBoard* board = board_of_tab(app, tab);
    if (!board || !board->editor) return std::nullopt;
    const std::optional<BoardCardInfo> card = board->editor->card(id);
    if (!card) return std::nullopt;
    if (card->type == "file" && card->file) return CardLink{std::nullopt, card->file};
    if (card->type == "link" && card->url) return CardLink{card->url, std::nullopt};
    return std::nullopt;
}

void run_board_menu_action(App& app, TabId tab, const BoardMenuAction& action, double now) {
    using namespace board_action;
    if (!board_of_tab(app, tab)) return;
    place_tab(app, tab, now);
    OpenBoard* board = board_of_tab(app, tab);
    if (!board || !board->editor) return;
    BoardEditor& editor = *board->editor;
    if (const auto* link = std::get_if<CopyLink>(&action)) {
        if (app.clipboard) app.clipboard->set_text("[[" + board_vault_path(app, board->path) + "#^" + link->id + "]]");
        set_status(app, "A link to that card is on the clipboard", now);
        return;
    }
    editor.focus_canvas();
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, AddCard>) {
                editor.add_text_card("", a.at);
            } else if constexpr (std::is_same_v<A, AddGroup>) {
                editor.add_group(a.at);
            } else if constexpr (std::is_same_v<A, Paste>) {
                app.paste_requested = true;
            } else if constexpr (std::is_same_v<A, Copy> || std::is_same_v<A, Cut>) {
                if (std::optional<std::string> text = editor.copy_selection()) {
                    if (app.clipboard) app.clipboard->set_text(std::move(*text));
                    if constexpr (std::is_same_v<A, Cut>) editor.delete_selection();
                }
            } else if constexpr (std::is_same_v<A, Edit>) {
                editor.start_editing(a.id);
            } else if constexpr (std::is_same_v<A, Delete>) {
                editor.delete_selection();
            } else if constexpr (std::is_same_v<A, Duplicate>) {
                editor.duplicate_selection();
            } else if constexpr (std::is_same_v<A, SetColour>) {
                editor.set_selection_color(a.code);
            } else if constexpr (std::is_same_v<A, BringToFront>) {
                editor.bring_to_front();
            } else if constexpr (std::is_same_v<A, SendToBack>) {
                editor.send_to_back();
            } else if constexpr (std::is_same_v<A, SetArrowheads>) {
                editor.set_arrowheads(a.id, a.start, a.end);
            } else if constexpr (std::is_same_v<A, SetArrowStyle>) {
                editor.set_arrow_style(a.id, a.key, a.value);
            } else if constexpr (std::is_same_v<A, ShowEverything>) {
                editor.show_everything();
            } else if constexpr (std::is_same_v<A, SelectAll>) {
                editor.select_all();
            } else if constexpr (std::is_same_v<A, AddPluginCard>) {
                // The kind may have gone since the menu opened (its plugin stopped): nothing then.
                if (!app.plugins) return;
                for (const BoardCardKind& kind : app.plugins->board_card_kinds) {
                    if (kind.plugin == a.plugin && kind.key == a.kind) {
                        editor.add_card(new_plugin_card(kind, a.at.x, a.at.y));
                        return;
                    }
                }
            } else if constexpr (std::is_same_v<A, Export>) {
                app.board_export = BoardExportDialog{tab, 2.0f, !editor.selection().empty()};
            }
        },
        action);
}

void add_link_line(App& app, const std::filesystem::path& note, std::string_view text, double now) {
    const auto failed = [&](std::string_view error) {
        set_status(app, "Couldn't add the link to “" + file_stem_text(note) + "”: " + std::string(error), now);
    };
    if (std::optional<std::size_t> open = note_index_of_path(app, note)) {
        OpenNote& tab = app.notes[*open];
        if (tab.read_only) {
            set_status(app, "This is only to read", now);
            return;
        }
        Document& doc = tab.editor.doc;
        const CharIdx end = doc.len_chars();
        std::string added;
        if (end.value > 0) {
            const std::string last = doc.rope().slice(CharIdx(end.value - 1), end);
            if (last != "\n") added += '\n';
        }
        added.append(text);
        added += '\n';
        if (!doc.replace_range(end, end, added)) failed("the note changed meanwhile");
        return;
    }
    FsResult<std::string> current = read_text_anywhere(app, note);
    if (!current) return failed(current.error());
    std::string body = std::move(*current);
    if (!body.empty() && body.back() != '\n') body += '\n';
    body.append(text);
    body += '\n';
    if (FsResult<void> written = write_file(app, note, body); !written) return failed(written.error());
    if (path_in_vault(app, note)) update_note_entry(app.index, note, body);
}

}  // namespace tavrik
