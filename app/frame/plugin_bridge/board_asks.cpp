#include "app/frame/plugin_bridge/board_asks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/frame/plugin_bridge/document_paths.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/note_ops/new_files.h"
#include "app/plugins/board_card_kind.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "core/json/json_read.h"
#include "core/value/plain_json.h"
#include "fs/fs_error.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

namespace answer = script::answer;
namespace card_change = script::board_change;

constexpr std::string_view kPluginKey = kPluginCardKey;

JsonValue parsed_board_item(const std::string& json) {
    Result<JsonValue> read = read_json(json);
    return read ? std::move(*read) : JsonValue::object();
}

OpenBoard* plugin_open_board(App& app, const std::filesystem::path& path) {
    for (OpenBoard& open : app.boards) {
        if (open.editor && open.editor->board() && open.path == path) return &open;
    }
    return nullptr;
}

const OpenBoard* plugin_open_board(const App& app, const std::filesystem::path& path) {
    return plugin_open_board(const_cast<App&>(app), path);
}

// The contents of a board without its history.
Board board_contents_of(const Board& board) {
    Board copy;
    copy.nodes = board.nodes;
    copy.edges = board.edges;
    copy.extra = board.extra;
    copy.losses = board.losses;
    copy.read_only = board.read_only;
    return copy;
}

std::string no_board_named(const std::filesystem::path& path) { return "there's no board " + curly_quoted(file_stem_text(path)); }

// The board file as it lies, kept apart from a file that isn't there.
struct FileBoard {
    bool missing = false;
    Result<Board> board = Board{};
};

FileBoard read_board_file(const App& app, const std::filesystem::path& path) {
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return {true, make_error(no_board_named(path))};
        return {false, make_error(no_board_named(path) + ": " + text.error())};
    }
    return {false, read_canvas(*text)};
}

Result<void> board_may_change(const Board& board, const std::filesystem::path& path) {
    // Writing a board that lost entries on reading would drop what another program put there.
    if (board.read_only || board.losses.total() > 0)
        return make_error("the board " + curly_quoted(file_stem_text(path)) +
                          " holds entries tavrik can't read, so it isn't changed");
    return {};
}

std::string board_shown_path(const App& app, const std::filesystem::path& path) {
    std::optional<std::string> inside = path_in_vault(app, path);
    return inside ? *inside : path_component_text(path.filename());
}

script::AskAnswer commit_board(App& app, std::string_view plugin, const std::filesystem::path& path, Board board) {
    if (OpenBoard* open = plugin_open_board(app, path)) {
        if (open->editor->read_only() || open->editor->losses() > 0)
            return answer::Failed{"the board " + curly_quoted(file_stem_text(path)) + " is open read-only"};
        // The tab takes the change as one undo step and saves it as it saves every edit.
        open->editor->replace_board(std::move(board));
        plugin_log(app, plugin, 2, "Changed the open board " + board_shown_path(app, path));
        return answer::Done{};
    }
    if (Result<void> written = write_plugin_document(app, path, write_canvas(board)); !written)
        return answer::Failed{written.error()};
    plugin_log(app, plugin, 2, "Changed " + board_shown_path(app, path));
    return answer::Done{};
}

Result<JsonObject> parsed_board_object(std::string_view text, std::string_view not_object) {
    Result<JsonValue> read = read_json(text);
    if (!read) return std::move(read).take_error();
    if (!read->is_object()) return make_error(std::string(not_object));
    return std::move(read->get_ref<JsonObject&>());
}

Result<BoardNode> card_from_script(const App& app, std::string_view plugin, std::string_view text) {
    Result<JsonObject> read = parsed_board_object(text, "a card is an object of its fields");
    if (!read) return std::move(read).take_error();
    JsonObject card = std::move(*read);
    if (auto kind_key = card.find("card"); kind_key != card.end()) {
        if (!kind_key->second.is_string()) return make_error("its card is the key of one of its kinds of card");
        const std::string key = kind_key->second.get<std::string>();
        card.erase(kind_key);
        const BoardCardKind* kind = nullptr;
        if (app.plugins) {
            for (const BoardCardKind& k : app.plugins->board_card_kinds) {
                if (k.plugin == plugin && k.key == key) kind = &k;
            }
        }
        if (!kind) return make_error("it has no kind of card " + curly_quoted(key));
        JsonValue data;
        if (auto given = card.find("data"); given != card.end()) {
            data = std::move(given->second);
            card.erase(given);
        } else {
            data = data_to_json_or_null(kind->data);
        }
        auto size = [](float v) { return std::isfinite(v) ? JsonValue(static_cast<double>(v)) : JsonValue(nullptr); };
        card.try_emplace("type", "text");
        card.try_emplace("text", kind->title);
        card.try_emplace("width", size(kind->width));
        card.try_emplace("height", size(kind->height));
        JsonObject mark;
        mark["card"] = std::string(plugin) + "/" + key;
        mark["data"] = std::move(data);
        card[std::string(kPluginKey)] = std::move(mark);
    }
    card.try_emplace("x", 0);
    card.try_emplace("y", 0);
    std::optional<BoardNode> node = read_canvas_node(JsonValue(std::move(card)));
    if (!node) return make_error("that isn't a card");
    return std::move(*node);
}

}  // namespace

PlainData board_for_script(const Board& board) {
    JsonValue edges = JsonValue::array();
    for (const BoardEdge& edge : board.edges) edges.push_back(parsed_board_item(write_canvas_edge(edge)));
    JsonValue nodes = JsonValue::array();
    for (const BoardNode& node : board.nodes) nodes.push_back(card_for_script(node));
    JsonValue whole = JsonValue::object();
    whole["edges"] = std::move(edges);
    whole["nodes"] = std::move(nodes);
    return json_to_data(whole).value_or(PlainData(ValueMap{}));
}

Result<std::string> add_card_to_board(BoardNode card, Board& board) {
    if (find_canvas_node(board.nodes, card.id)) return make_error("the board has a card " + curly_quoted(card.id) + " already");
    std::string id = card.id;
    board.nodes.push_back(std::move(card));
    return id;
}

Result<std::string> add_arrow_to_board(BoardEdge arrow, Board& board) {
    if (!find_canvas_node(board.nodes, arrow.from_node) || !find_canvas_node(board.nodes, arrow.to_node))
        return make_error("an arrow goes from one card on the board to another");
    std::string id = arrow.id;
    board.edges.push_back(std::move(arrow));
    return id;
}

Result<JsonObject> apply_item_changes(const JsonObject& changes, std::string_view item_json) {
    Result<JsonValue> read = read_json(item_json);
    if (!read || !read->is_object()) return make_error("that isn't a card");
    JsonObject item = std::move(read->get_ref<JsonObject&>());
    // JsonObject keeps its keys in byte order, so the changes apply in that order.
    for (const auto& [key, value] : changes) {
        if (key == "id") continue;
        auto mark = item.find(std::string(kPluginKey));
        if (key == "data" && mark != item.end() && mark->second.is_object()) {
            if (value.is_null()) mark->second.erase("data");
            else mark->second["data"] = value;
            continue;
        }
        if (value.is_null()) item.erase(key);
        else item[key] = value;
    }
    return item;
}

Result<void> update_board_item(std::string_view id, std::string_view changes, Board& board) {
    Result<JsonObject> wanted = parsed_board_object(changes, "what's changed is an object of fields");
    if (!wanted) return std::move(wanted).take_error();
    if (BoardNode* card = find_canvas_node(board.nodes, id)) {
        Result<JsonObject> changed = apply_item_changes(*wanted, write_canvas_node(*card));
        if (!changed) return std::move(changed).take_error();
        std::optional<BoardNode> read = read_canvas_node(JsonValue(std::move(*changed)));
        if (!read) return make_error("that isn't a card");
        read->id = card->id;
        *card = std::move(*read);
        return {};
    }
    auto arrow = std::find_if(board.edges.begin(), board.edges.end(), [&](const BoardEdge& e) { return e.id == id; });
    if (arrow == board.edges.end()) return make_error("the board has no card or arrow " + curly_quoted(id));
    Result<JsonObject> changed = apply_item_changes(*wanted, write_canvas_edge(*arrow));
    if (!changed) return std::move(changed).take_error();
    std::optional<BoardEdge> read = read_canvas_edge(JsonValue(std::move(*changed)));
    if (!read) return make_error("an arrow needs fromNode and toNode");
    read->id = arrow->id;
    *arrow = std::move(*read);
    return {};
}

Result<Board> read_board_for_plugin(const App& app, const std::filesystem::path& path) {
    if (const OpenBoard* open = plugin_open_board(app, path)) return board_contents_of(*open->editor->board());
    return std::move(read_board_file(app, path).board);
}

script::AskAnswer write_board_for_plugin(App& app, std::string_view plugin, const std::filesystem::path& path,
                                         Board board) {
    if (!plugin_open_board(app, path)) {
        // Only a missing file is a new board: one that can't be read, or isn't a board, stays.
        FileBoard old = read_board_file(app, path);
        if (!old.missing && !old.board) return answer::Failed{old.board.error()};
    }
    board.losses = {};
    board.read_only = false;
    return commit_board(app, plugin, path, std::move(board));
}

script::AskAnswer handle_board_ask(App& app, std::string_view plugin, const std::filesystem::path& path,
                                   const script::BoardChange& asked) {
    // A card given to add is checked before the board is read.
    std::optional<BoardNode> new_card;
    std::optional<BoardEdge> new_arrow;
    if (const auto* add = std::get_if<card_change::AddCard>(&asked)) {
        Result<BoardNode> card = card_from_script(app, plugin, add->card);
        if (!card) return answer::Failed{card.error()};
        new_card = std::move(*card);
    } else if (const auto* connect = std::get_if<card_change::Connect>(&asked)) {
        Result<JsonValue> read = read_json(connect->arrow);
        std::optional<BoardEdge> arrow = read ? read_canvas_edge(std::move(*read)) : std::nullopt;
        if (!arrow) return answer::Failed{"an arrow needs fromNode and toNode"};
        new_arrow = std::move(*arrow);
    }

    Result<Board> found = read_board_for_plugin(app, path);
    if (!found) return answer::Failed{found.error()};
    Board board = std::move(*found);
    if (Result<void> allowed = board_may_change(board, path); !allowed) return answer::Failed{allowed.error()};

    std::optional<std::string> made;
    if (new_card) {
        Result<std::string> id = add_card_to_board(std::move(*new_card), board);
        if (!id) return answer::Failed{id.error()};
        made = std::move(*id);
    } else if (new_arrow) {
        Result<std::string> id = add_arrow_to_board(std::move(*new_arrow), board);
        if (!id) return answer::Failed{id.error()};
        made = std::move(*id);
    } else if (const auto* update = std::get_if<card_change::UpdateItem>(&asked)) {
        if (Result<void> updated = update_board_item(update->id, update->changes, board); !updated)
            return answer::Failed{updated.error()};
    } else if (const auto* remove = std::get_if<card_change::RemoveItems>(&asked)) {
        drop_board_nodes(board.nodes, remove->ids);
        drop_board_edges(board.edges, remove->ids, board.nodes);
    }

    script::AskAnswer committed = commit_board(app, plugin, path, std::move(board));
    if (made && std::holds_alternative<answer::Done>(committed)) return answer::Data{PlainData(std::move(*made))};
    return committed;
}

void register_board_card_kind(App& app, BoardCardKind kind) {
    std::vector<BoardCardKind>& kinds = plugin_table(app).board_card_kinds;
    for (BoardCardKind& k : kinds) {
        if (k.plugin == kind.plugin && k.key == kind.key) {
            k = std::move(kind);
            return;
        }
    }
    kinds.push_back(std::move(kind));
}

void unregister_board_card_kind(App& app, std::string_view plugin, std::string_view key) {
    std::erase_if(plugin_table(app).board_card_kinds,
                  [&](const BoardCardKind& k) { return k.plugin == plugin && k.key == key; });
}

}  // namespace tavrik
