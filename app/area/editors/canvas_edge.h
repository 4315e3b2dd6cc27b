#pragma once
// A board arrow as a JSON Canvas 1.0 edge: the object a board file holds for it, and the same
// object as plain data for a script that asks about the board.

#include <optional>
#include <string>

#include "core/value/value.h"

namespace tavrik {

enum class EdgeSide { Top, Right, Bottom, Left };
enum class EdgeEnd { None, Arrow };

struct CanvasEdge {
    std::string id;
    std::string from_node;
    std::string to_node;
    std::optional<EdgeSide> from_side;
    std::optional<EdgeSide> to_side;
    std::optional<EdgeEnd> from_end;  // JSON Canvas reads a missing one as "none"
    std::optional<EdgeEnd> to_end;    // and this one as "arrow"
    std::optional<std::string> color;  // "1" to "6" or a hex colour
    std::optional<std::string> label;
};

// Appends the edge's JSON object: "id", "fromNode", "fromSide", "fromEnd", "toNode", "toSide",
// "toEnd", "color", "label", the optional ones only when set.
void write_canvas_edge(const CanvasEdge& edge, std::string& out);

// The written object read back as a plain-data map; none when it does not read back.
std::optional<PlainData> edge_as_data(const CanvasEdge& edge);

}  // namespace tavrik
