#pragma once
// The JSON Canvas reader's oracle: the file read whole as JSON, then each card read from its own
// object (read_canvas_node, which cards from scripts go through).

#include <string>
#include <string_view>

#include "core/board/canvas_read.h"
#include "core/json/json_read.h"
#include "core/markdown/unicode_text.h"

namespace tavrik::board_testing {

inline Result<Board> read_through_objects(std::string_view text) {
    if (mdtext::trim_white(text).empty()) return Board{};
    Result<JsonValue> json = read_json(text);
    if (!json) return make_error("it isn't a canvas file (" + json.error() + ")");
    if (!json->is_object()) return make_error("it isn't a canvas file");
    JsonObject& object = json->get_ref<JsonObject&>();
    auto list = [&](std::string_view key) -> Result<JsonValue::array_t> {
        auto it = object.find(key);
        if (it == object.end()) return JsonValue::array_t{};
        JsonValue value = std::move(it->second);
        object.erase(it);
        if (value.is_null()) return JsonValue::array_t{};
        if (!value.is_array()) return make_error("its “" + std::string(key) + "” isn't a list");
        return std::move(value.get_ref<JsonValue::array_t&>());
    };
    Board board;
    Result<JsonValue::array_t> nodes = list("nodes");
    if (!nodes) return std::move(nodes).take_error();
    Result<JsonValue::array_t> edges = list("edges");
    if (!edges) return std::move(edges).take_error();
    board.nodes = read_canvas_nodes(std::move(*nodes), board.losses);
    board.edges = read_canvas_edges(std::move(*edges), board.losses);
    board.extra = std::move(object);
    return board;
}

}  // namespace tavrik::board_testing
