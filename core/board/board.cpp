#include "core/board/board.h"

#include <algorithm>

#include "core/board/board_id.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

constexpr std::string_view kSideWords[] = {"top", "right", "bottom", "left"};
constexpr std::string_view kStyleAttributes = "styleAttributes";

bool listed_id(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

template <typename Nodes>
auto first_node_with_id(Nodes& nodes, std::string_view id) {
    auto it =
        std::find_if(nodes.begin(), nodes.end(), [&](const BoardNode& n) { return n.id == id; });
    return it == nodes.end() ? nullptr : &*it;
}

}  // namespace

std::string_view board_side_word(BoardSide side) {
    return kSideWords[static_cast<std::size_t>(side)];
}

std::optional<BoardSide> board_side_from_word(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kSideWords); ++i)
        if (kSideWords[i] == word) return static_cast<BoardSide>(i);
    return std::nullopt;
}

std::string_view node_type_word(const NodeKind& kind) {
    switch (kind.index()) {
        case 0:
            return "text";
        case 1:
            return "file";
        case 2:
            return "link";
        case 3:
            return "group";
        default:
            return std::get<OtherCard>(kind).type;
    }
}

BoardEdge new_board_edge(std::string from_node, std::optional<BoardSide> from_side,
                         std::string to_node, std::optional<BoardSide> to_side) {
    BoardEdge edge;
    edge.id = new_board_id();
    edge.from_node = std::move(from_node);
    edge.to_node = std::move(to_node);
    edge.from_side = from_side;
    edge.to_side = to_side;
    return edge;
}

std::optional<std::string> style_attribute(const JsonObject& extra, std::string_view name) {
    auto styles = extra.find(kStyleAttributes);
    if (styles == extra.end() || !styles->second.is_object()) return std::nullopt;
    const JsonObject& object = styles->second.get_ref<const JsonObject&>();
    auto value = object.find(name);
    if (value == object.end() || !value->second.is_string()) return std::nullopt;
    return value->second.get<std::string>();
}

void set_style_attribute(JsonObject& extra, std::string_view name,
                         std::optional<std::string> value) {
    JsonValue& styles = extra[std::string(kStyleAttributes)];
    if (!styles.is_object()) styles = JsonValue::object();
    JsonObject& object = styles.get_ref<JsonObject&>();
    if (value) {
        object[std::string(name)] = std::move(*value);
    } else {
        auto it = object.find(name);
        if (it != object.end()) object.erase(it);
    }
    if (object.empty()) extra.erase(extra.find(kStyleAttributes));
}

BoardNode* find_canvas_node(std::vector<BoardNode>& nodes, std::string_view id) {
    return first_node_with_id(nodes, id);
}

const BoardNode* find_canvas_node(const std::vector<BoardNode>& nodes, std::string_view id) {
    return first_node_with_id(nodes, id);
}

void drop_board_nodes(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids) {
    std::erase_if(nodes, [&](const BoardNode& n) { return listed_id(ids, n.id); });
}

void drop_board_edges(std::vector<BoardEdge>& edges, const std::vector<std::string>& ids,
                      const std::vector<BoardNode>& nodes) {
    std::erase_if(edges, [&](const BoardEdge& e) {
        return listed_id(ids, e.id) || !find_canvas_node(nodes, e.from_node) ||
               !find_canvas_node(nodes, e.to_node);
    });
}

void send_nodes_to_back(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids) {
    std::stable_partition(nodes.begin(), nodes.end(),
                          [&](const BoardNode& n) { return listed_id(ids, n.id); });
}

void bring_nodes_to_front(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids) {
    std::stable_partition(nodes.begin(), nodes.end(),
                          [&](const BoardNode& n) { return !listed_id(ids, n.id); });
}

bool is_board_path(std::string_view path) {
    return is_board_file(path);
}

}  // namespace tavrik
