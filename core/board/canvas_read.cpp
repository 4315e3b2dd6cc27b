#include "core/board/canvas_read.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/board/board_id.h"
#include "core/board/canvas_write.h"
#include "core/json/json_read.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

constexpr std::string_view kNotCanvas = "it isn't a canvas file";

// Takes the key out of the object when it holds a text; otherwise it stays.
std::optional<std::string> take_text(JsonObject& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || !it->second.is_string()) return std::nullopt;
    std::string text = std::move(it->second.get_ref<std::string&>());
    object.erase(it);
    return text;
}

void take_coordinate(JsonObject& object, std::string_view key, float& into) {
    auto it = object.find(key);
    if (it == object.end() || !it->second.is_number()) return;
    into = static_cast<float>(it->second.get<double>());
    object.erase(it);
}

// Owned keys left in `extra` (a value of the wrong type) that the writer replaces by a field.
template <typename Item>
std::size_t shadowed_keys(const Item& item) {
    if (item.extra.empty()) return 0;
    const std::vector<std::string_view> written = canvas_field_keys(item);
    return static_cast<std::size_t>(std::count_if(
        written.begin(), written.end(),
        [&](std::string_view key) { return item.extra.find(key) != item.extra.end(); }));
}

NodeKind take_kind(JsonObject& object) {
    std::optional<std::string> type = take_text(object, "type");
    if (!type || *type == "text") return TextCard{take_text(object, "text").value_or("")};
    if (*type == "file") {
        FileCard file{take_text(object, "file").value_or(""), std::nullopt};
        file.subpath = take_text(object, "subpath");
        return file;
    }
    if (*type == "link") return LinkCard{take_text(object, "url").value_or("")};
    if (*type == "group") {
        GroupCard group;
        group.label = take_text(object, "label");
        group.background = take_text(object, "background");
        group.background_style = take_text(object, "backgroundStyle");
        return group;
    }
    return OtherCard{std::move(*type)};
}

// "fromSide" and "toSide": a word naming no side is dropped.
std::optional<BoardSide> take_side(JsonObject& object, std::string_view key, std::size_t& dropped) {
    std::optional<std::string> word = take_text(object, key);
    if (!word) return std::nullopt;
    std::optional<BoardSide> side = board_side_from_word(*word);
    if (!side) ++dropped;
    return side;
}

// "fromEnd" and "toEnd": "arrow" or "none"; another word is dropped and the default holds.
bool take_end(JsonObject& object, std::string_view key, bool fallback, std::size_t& dropped) {
    std::optional<std::string> word = take_text(object, key);
    if (!word) return fallback;
    if (*word == "arrow") return true;
    if (*word == "none") return false;
    ++dropped;
    return fallback;
}

// The value under a list key, taken out: absent or null gives an empty list, another
// non-list value the list error.
Result<JsonValue::array_t> take_list(JsonObject& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return JsonValue::array_t{};
    JsonValue value = std::move(it->second);
    object.erase(it);
    if (value.is_null()) return JsonValue::array_t{};
    if (!value.is_array()) return make_error(fmt::format("its “{}” isn't a list", key));
    return std::move(value.get_ref<JsonValue::array_t&>());
}

// One pass over a list: the entries that read, in order; the others skipped and counted.
template <typename Item, typename Read>
std::vector<Item> read_entries(JsonValue::array_t values, CanvasLosses& losses, Read read,
                               std::size_t& skipped) {
    std::vector<Item> items;
    items.reserve(values.size());
    for (JsonValue& value : values) {
        if (std::optional<Item> item = read(std::move(value), &losses))
            items.push_back(std::move(*item));
        else
            ++skipped;
    }
    return items;
}

}  // namespace

std::optional<BoardNode> read_canvas_node(JsonValue value, CanvasLosses* losses) {
    if (!value.is_object()) return std::nullopt;
    JsonObject& object = value.get_ref<JsonObject&>();
    BoardNode node;
    std::optional<std::string> id = take_text(object, "id");
    node.id = id ? std::move(*id) : new_board_id();
    node.kind = take_kind(object);
    take_coordinate(object, "x", node.x);
    take_coordinate(object, "y", node.y);
    take_coordinate(object, "width", node.width);
    take_coordinate(object, "height", node.height);
    node.color = take_text(object, "color");
    node.extra = std::move(object);
    if (losses) losses->dropped_values += shadowed_keys(node);
    return node;
}

std::optional<BoardEdge> read_canvas_edge(JsonValue value, CanvasLosses* losses) {
    if (!value.is_object()) return std::nullopt;
    JsonObject& object = value.get_ref<JsonObject&>();
    auto from = object.find("fromNode");
    auto to = object.find("toNode");
    if (from == object.end() || !from->second.is_string() || to == object.end() ||
        !to->second.is_string())
        return std::nullopt;
    BoardEdge edge;
    edge.from_node = *take_text(object, "fromNode");
    edge.to_node = *take_text(object, "toNode");
    std::optional<std::string> id = take_text(object, "id");
    edge.id = id ? std::move(*id) : new_board_id();
    std::size_t dropped = 0;
    edge.from_side = take_side(object, "fromSide", dropped);
    edge.to_side = take_side(object, "toSide", dropped);
    edge.from_arrowhead = take_end(object, "fromEnd", false, dropped);
    edge.to_arrowhead = take_end(object, "toEnd", true, dropped);
    edge.color = take_text(object, "color");
    edge.label = take_text(object, "label");
    edge.extra = std::move(object);
    if (losses) losses->dropped_values += dropped + shadowed_keys(edge);
    return edge;
}

std::vector<BoardNode> read_canvas_nodes(JsonValue::array_t values, CanvasLosses& losses) {
    return read_entries<BoardNode>(std::move(values), losses, read_canvas_node,
                                   losses.skipped_nodes);
}

std::vector<BoardEdge> read_canvas_edges(JsonValue::array_t values, CanvasLosses& losses) {
    return read_entries<BoardEdge>(std::move(values), losses, read_canvas_edge,
                                   losses.skipped_edges);
}

Result<Board> read_canvas(std::string_view text) {
    if (mdtext::trim_white(text).empty()) return Board{};
    Result<JsonValue> json = read_json(text);
    if (!json) return make_error(fmt::format("{} ({})", kNotCanvas, json.error()));
    if (!json->is_object()) return make_error(std::string(kNotCanvas));
    JsonObject& object = json->get_ref<JsonObject&>();
    Result<JsonValue::array_t> nodes = take_list(object, "nodes");
    if (!nodes) return std::move(nodes).take_error();
    Result<JsonValue::array_t> edges = take_list(object, "edges");
    if (!edges) return std::move(edges).take_error();
    Board board;
    board.nodes = read_canvas_nodes(std::move(*nodes), board.losses);
    board.edges = read_canvas_edges(std::move(*edges), board.losses);
    board.extra = std::move(object);
    return board;
}

}  // namespace tavrik
