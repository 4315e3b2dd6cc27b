#include "app/area/editors/canvas_edge.h"

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"

namespace tavrik {
namespace {

const char* side_name(EdgeSide side) {
    switch (side) {
        case EdgeSide::Top: return "top";
        case EdgeSide::Right: return "right";
        case EdgeSide::Bottom: return "bottom";
        case EdgeSide::Left: return "left";
    }
    return "top";
}

const char* end_name(EdgeEnd end) { return end == EdgeEnd::Arrow ? "arrow" : "none"; }

}  // namespace

void write_canvas_edge(const CanvasEdge& edge, std::string& out) {
    // ordered_json keeps the keys in the order the format lists them.
    nlohmann::ordered_json object;
    object["id"] = edge.id;
    object["fromNode"] = edge.from_node;
    if (edge.from_side) object["fromSide"] = side_name(*edge.from_side);
    if (edge.from_end) object["fromEnd"] = end_name(*edge.from_end);
    object["toNode"] = edge.to_node;
    if (edge.to_side) object["toSide"] = side_name(*edge.to_side);
    if (edge.to_end) object["toEnd"] = end_name(*edge.to_end);
    if (edge.color) object["color"] = *edge.color;
    if (edge.label) object["label"] = *edge.label;
    // Texts that are not valid UTF-8 are written with U+FFFD rather than failing the board.
    out += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<PlainData> edge_as_data(const CanvasEdge& edge) {
    std::string text;
    write_canvas_edge(edge, text);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return json_to_data(parsed);
}

}  // namespace tavrik
