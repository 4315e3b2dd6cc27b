#pragma once
// A board in memory: the cards and arrows of a JSON Canvas file, the file's other top-level
// keys, and the undo history and revisions of the tab editing it. Every key of a card, arrow
// or the file that the board has no field for is kept as JSON and written back unchanged.
// Ids are texts and need not be unique: every lookup takes the first match in list order.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/json_value.h"

namespace tavrik {

// The side of a card an arrow leaves or enters, written "top", "right", "bottom", "left".
enum class BoardSide : std::uint8_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };

std::string_view board_side_word(BoardSide side);
// Exactly one of the four words, else none.
std::optional<BoardSide> board_side_from_word(std::string_view word);

// The card types and the fields each owns ("type" "text", "file", "link", "group" or another).
struct TextCard {
    std::string text;
    friend bool operator==(const TextCard&, const TextCard&) = default;
};
struct FileCard {
    std::string file;  // a vault path
    std::optional<std::string> subpath;
    friend bool operator==(const FileCard&, const FileCard&) = default;
};
struct LinkCard {
    std::string url;
    friend bool operator==(const LinkCard&, const LinkCard&) = default;
};
struct GroupCard {
    std::optional<std::string> label, background, background_style;
    friend bool operator==(const GroupCard&, const GroupCard&) = default;
};
// A type word the program does not know, kept exactly as read (it may be empty).
struct OtherCard {
    std::string type;
    friend bool operator==(const OtherCard&, const OtherCard&) = default;
};
using NodeKind = std::variant<TextCard, FileCard, LinkCard, GroupCard, OtherCard>;

// The "type" word of a kind.
std::string_view node_type_word(const NodeKind& kind);

struct BoardNode {
    std::string id;
    std::optional<std::string> color;  // as written: "1" to "6" are the presets, else a colour text
    NodeKind kind;
    JsonObject extra;
    float x = 0, y = 0;  // top-left corner in world units, y downwards
    float width = 260, height = 140;
    friend bool operator==(const BoardNode&, const BoardNode&) = default;
};

struct BoardEdge {
    std::string id;
    std::string from_node, to_node;
    std::optional<std::string> color, label;
    JsonObject extra;
    bool from_arrowhead = false, to_arrowhead = true;
    std::optional<BoardSide> from_side, to_side;  // none lets the router choose
    friend bool operator==(const BoardEdge&, const BoardEdge&) = default;
};

// A card's position in the cards list, and a place and size it had.
struct CardPlace {
    std::uint32_t at = 0;
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CardPlace&, const CardPlace&) = default;
};

// An undo or redo entry: the cards, arrows and extra keys as they were; or, for a move or resize
// of cards (`move`), only the places and sizes the cards had, everything else being as the board
// has it.
struct BoardSnapshot {
    std::vector<BoardNode> nodes;
    std::vector<BoardEdge> edges;
    JsonObject extra;
    std::vector<CardPlace> moved;
    bool move = false;
    std::size_t bytes = 0;  // about how much memory it holds, counted when it is taken
    // Equal contents; the byte count is not compared.
    friend bool operator==(const BoardSnapshot& a, const BoardSnapshot& b) {
        return a.nodes == b.nodes && a.edges == b.edges && a.extra == b.extra && a.moved == b.moved &&
               a.move == b.move;
    }
};

// What reading a damaged file left out, so that a save would lose it: entries of "nodes" or
// "edges" that are no card or arrow, values of owned keys of the wrong type that the writer
// would replace by the field's value, and side and end words that name no side or end.
struct CanvasLosses {
    std::size_t skipped_nodes = 0, skipped_edges = 0, dropped_values = 0;
    std::size_t total() const { return skipped_nodes + skipped_edges + dropped_values; }
    friend bool operator==(const CanvasLosses&, const CanvasLosses&) = default;
};

struct Board {
    std::vector<BoardNode> nodes;  // file order, which is drawing order (last on top)
    std::vector<BoardEdge> edges;
    JsonObject extra;                // top-level keys other than "nodes" and "edges"
    std::deque<BoardSnapshot> undo;  // oldest first
    std::deque<BoardSnapshot> redo;
    std::uint64_t revision = 0;
    std::uint64_t saved_revision = 0;
    // Left out by read_canvas; a board that lost anything is shown read-only and never saved.
    CanvasLosses losses;
    // Set when a newer file could not be read: what is shown may not be saved over it.
    bool read_only = false;
};

// A new arrow with a fresh id, an arrowhead at the end only, no colour, label or extra keys.
BoardEdge new_board_edge(std::string from_node, std::optional<BoardSide> from_side,
                         std::string to_node, std::optional<BoardSide> to_side);

// "styleAttributes" of a card or arrow: the text under name, when the key holds an object that
// holds a text there.
std::optional<std::string> style_attribute(const JsonObject& extra, std::string_view name);
// Sets (or with no value removes) the text under name, making "styleAttributes" an object
// first; an empty object is removed.
void set_style_attribute(JsonObject& extra, std::string_view name,
                         std::optional<std::string> value);

template <typename Item>
std::optional<std::string> style_attribute(const Item& item, std::string_view name) {
    return style_attribute(item.extra, name);
}
template <typename Item>
void set_style_attribute(Item& item, std::string_view name, std::optional<std::string> value) {
    set_style_attribute(item.extra, name, std::move(value));
}

BoardNode* find_canvas_node(std::vector<BoardNode>& nodes, std::string_view id);
const BoardNode* find_canvas_node(const std::vector<BoardNode>& nodes, std::string_view id);

// Removes every card whose id is listed; the others keep their order.
void drop_board_nodes(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids);
// Keeps an arrow only when its id is not listed and both its ends name one of the cards.
void drop_board_edges(std::vector<BoardEdge>& edges, const std::vector<std::string>& ids,
                      const std::vector<BoardNode>& nodes);

// The listed cards move to the start (drawn first) or the end (drawn last); the moved cards
// keep their order among themselves, and so do the others.
void send_nodes_to_back(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids);
void bring_nodes_to_front(std::vector<BoardNode>& nodes, const std::vector<std::string>& ids);

// The last component is a file name whose extension (after a last "." that is not the name's
// first character) is "canvas", ignoring ASCII case (the vault tree's is_board_file).
bool is_board_path(std::string_view path);

}  // namespace tavrik
