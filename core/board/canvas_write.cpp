#include "core/board/canvas_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/json/json_text.h"

namespace tavrik {
namespace {

// Appends ",key:" (no comma before the first member).
void begin_member(std::string& out, std::string_view key, bool& first) {
    if (!first) out.push_back(',');
    first = false;
    append_json_string(out, key);
    out.push_back(':');
}

void text_member(std::string& out, std::string_view key, std::string_view text, bool& first) {
    begin_member(out, key, first);
    append_json_string(out, text);
}

void optional_text_member(std::string& out, std::string_view key,
                          const std::optional<std::string>& text, bool& first) {
    if (text) text_member(out, key, *text, first);
}

void coordinate_member(std::string& out, std::string_view key, float value, bool& first) {
    begin_member(out, key, first);
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, canvas_coordinate(value));
    out.append(digits, written.ptr);
}

void extra_members(std::string& out, const JsonObject& extra,
                   const std::vector<std::string_view>& written, bool& first) {
    for (const auto& [key, value] : extra) {
        if (std::find(written.begin(), written.end(), key) != written.end()) continue;
        begin_member(out, key, first);
        append_json_compact(out, value);
    }
}

void append_canvas_node(std::string& out, const BoardNode& node) {
    bool first = true;
    out.push_back('{');
    text_member(out, "id", node.id, first);
    text_member(out, "type", node_type_word(node.kind), first);
    if (const auto* text = std::get_if<TextCard>(&node.kind)) {
        text_member(out, "text", text->text, first);
    } else if (const auto* file = std::get_if<FileCard>(&node.kind)) {
        text_member(out, "file", file->file, first);
        optional_text_member(out, "subpath", file->subpath, first);
    } else if (const auto* link = std::get_if<LinkCard>(&node.kind)) {
        text_member(out, "url", link->url, first);
    }
    coordinate_member(out, "x", node.x, first);
    coordinate_member(out, "y", node.y, first);
    coordinate_member(out, "width", node.width, first);
    coordinate_member(out, "height", node.height, first);
    if (const auto* group = std::get_if<GroupCard>(&node.kind)) {
        optional_text_member(out, "label", group->label, first);
        optional_text_member(out, "background", group->background, first);
        optional_text_member(out, "backgroundStyle", group->background_style, first);
    }
    optional_text_member(out, "color", node.color, first);
    if (!node.extra.empty()) extra_members(out, node.extra, canvas_field_keys(node), first);
    out.push_back('}');
}

void append_canvas_edge(std::string& out, const BoardEdge& edge) {
    bool first = true;
    out.push_back('{');
    text_member(out, "id", edge.id, first);
    text_member(out, "fromNode", edge.from_node, first);
    if (edge.from_side) text_member(out, "fromSide", board_side_word(*edge.from_side), first);
    if (edge.from_arrowhead) text_member(out, "fromEnd", "arrow", first);
    text_member(out, "toNode", edge.to_node, first);
    if (edge.to_side) text_member(out, "toSide", board_side_word(*edge.to_side), first);
    if (!edge.to_arrowhead) text_member(out, "toEnd", "none", first);
    optional_text_member(out, "color", edge.color, first);
    optional_text_member(out, "label", edge.label, first);
    if (!edge.extra.empty()) extra_members(out, edge.extra, canvas_field_keys(edge), first);
    out.push_back('}');
}

template <typename Item, typename Append>
void append_item_list(std::string& out, std::string_view key, const std::vector<Item>& items,
                      Append append) {
    out += '\t';
    append_json_string(out, key);
    out += ":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += "\n\t\t";
        append(out, items[i]);
    }
    if (!items.empty()) out += "\n\t";
    out.push_back(']');
}

}  // namespace

long long canvas_coordinate(float value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (rounded >= kLimit) return std::numeric_limits<long long>::max();
    if (rounded < -kLimit) return std::numeric_limits<long long>::min();
    return static_cast<long long>(rounded);
}

std::vector<std::string_view> canvas_field_keys(const BoardNode& node) {
    std::vector<std::string_view> keys = {"id", "type"};
    if (std::holds_alternative<TextCard>(node.kind)) keys.push_back("text");
    if (const auto* file = std::get_if<FileCard>(&node.kind)) {
        keys.push_back("file");
        if (file->subpath) keys.push_back("subpath");
    }
    if (std::holds_alternative<LinkCard>(node.kind)) keys.push_back("url");
    keys.insert(keys.end(), {"x", "y", "width", "height"});
    if (const auto* group = std::get_if<GroupCard>(&node.kind)) {
        if (group->label) keys.push_back("label");
        if (group->background) keys.push_back("background");
        if (group->background_style) keys.push_back("backgroundStyle");
    }
    if (node.color) keys.push_back("color");
    return keys;
}

std::vector<std::string_view> canvas_field_keys(const BoardEdge& edge) {
    std::vector<std::string_view> keys = {"id", "fromNode"};
    if (edge.from_side) keys.push_back("fromSide");
    if (edge.from_arrowhead) keys.push_back("fromEnd");
    keys.push_back("toNode");
    if (edge.to_side) keys.push_back("toSide");
    if (!edge.to_arrowhead) keys.push_back("toEnd");
    if (edge.color) keys.push_back("color");
    if (edge.label) keys.push_back("label");
    return keys;
}

std::string write_canvas_node(const BoardNode& node) {
    std::string out;
    append_canvas_node(out, node);
    return out;
}

std::string write_canvas_edge(const BoardEdge& edge) {
    std::string out;
    append_canvas_edge(out, edge);
    return out;
}

std::string write_canvas(const Board& board) {
    std::string out = "{\n";
    append_item_list(out, "nodes", board.nodes, append_canvas_node);
    out += ",\n";
    append_item_list(out, "edges", board.edges, append_canvas_edge);
    for (const auto& [key, value] : board.extra) {
        if (key == "nodes" || key == "edges") continue;
        out += ",\n\t";
        append_json_string(out, key);
        out.push_back(':');
        append_json_compact(out, value);
    }
    out += "\n}";
    return out;
}

std::function<std::string()> canvas_to_write(const Board& board, std::shared_ptr<Board>& kept) {
    if (!kept || kept.use_count() != 1) kept = std::make_shared<Board>();
    kept->nodes = board.nodes;
    kept->edges = board.edges;
    kept->extra = board.extra;
    return [copy = kept] { return write_canvas(*copy); };
}

}  // namespace tavrik
