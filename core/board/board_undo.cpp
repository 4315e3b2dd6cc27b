#include "core/board/board_undo.h"

#include <cstdint>
#include <utility>

namespace tavrik {
namespace {

std::size_t optional_bytes(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
}

std::size_t json_bytes(const JsonValue& value) {
    std::size_t bytes = sizeof(JsonValue);
    if (value.is_string()) bytes += value.get_ref<const std::string&>().size();
    if (value.is_array())
        for (const JsonValue& item : value) bytes += json_bytes(item);
    if (value.is_object())
        for (const auto& [key, item] : value.get_ref<const JsonObject&>())
            bytes += 48 + key.size() + json_bytes(item);
    return bytes;
}

std::size_t object_bytes(const JsonObject& object) {
    std::size_t bytes = 0;
    for (const auto& [key, item] : object) bytes += 48 + key.size() + json_bytes(item);
    return bytes;
}

std::size_t kind_bytes(const NodeKind& kind) {
    if (const auto* t = std::get_if<TextCard>(&kind)) return t->text.size();
    if (const auto* f = std::get_if<FileCard>(&kind))
        return f->file.size() + optional_bytes(f->subpath);
    if (const auto* l = std::get_if<LinkCard>(&kind)) return l->url.size();
    if (const auto* g = std::get_if<GroupCard>(&kind))
        return optional_bytes(g->label) + optional_bytes(g->background) +
               optional_bytes(g->background_style);
    return std::get<OtherCard>(kind).type.size();
}

// The board's contents moved into a snapshot: what it held goes onto the other list.
BoardSnapshot taken_out(Board& board) {
    BoardSnapshot snapshot{std::move(board.nodes), std::move(board.edges), std::move(board.extra)};
    snapshot.bytes = snapshot_bytes(snapshot);
    return snapshot;
}

// A move's entry swapped with the places and sizes its cards have now: it then undoes what it
// did.
void swap_places(Board& board, BoardSnapshot& entry) {
    for (CardPlace& place : entry.moved) {
        if (place.at >= board.nodes.size()) continue;
        BoardNode& card = board.nodes[place.at];
        std::swap(card.x, place.x);
        std::swap(card.y, place.y);
        std::swap(card.width, place.width);
        std::swap(card.height, place.height);
    }
}

bool swap_with(Board& board, std::deque<BoardSnapshot>& from, std::deque<BoardSnapshot>& to) {
    if (from.empty()) return false;
    BoardSnapshot back = std::move(from.back());
    from.pop_back();
    if (back.move) {
        swap_places(board, back);
        to.push_back(std::move(back));
    } else {
        to.push_back(taken_out(board));
        board.nodes = std::move(back.nodes);
        board.edges = std::move(back.edges);
        board.extra = std::move(back.extra);
    }
    ++board.revision;
    return true;
}

// The entry goes onto undo, the oldest dropped past the count and the bytes; redo empties.
void push_undo(Board& board, BoardSnapshot entry) {
    board.undo.push_back(std::move(entry));
    while (board.undo.size() > kMaxBoardUndo) board.undo.pop_front();
    std::size_t bytes = 0;
    for (const BoardSnapshot& s : board.undo) bytes += s.bytes;
    while (board.undo.size() > 1 && bytes > kMaxBoardUndoBytes) {
        bytes -= board.undo.front().bytes;
        board.undo.pop_front();
    }
}

bool may_change(const Board& board) { return !board.read_only && board.losses.total() == 0; }

}  // namespace

BoardSnapshot board_snapshot(const Board& board) {
    BoardSnapshot snapshot{board.nodes, board.edges, board.extra};
    snapshot.bytes = snapshot_bytes(snapshot);
    return snapshot;
}

std::size_t snapshot_bytes(const BoardSnapshot& snapshot) {
    std::size_t bytes = sizeof(BoardSnapshot) + object_bytes(snapshot.extra) + snapshot.moved.size() * sizeof(CardPlace);
    for (const BoardNode& n : snapshot.nodes)
        bytes += sizeof(BoardNode) + n.id.size() + optional_bytes(n.color) + kind_bytes(n.kind) +
                 object_bytes(n.extra);
    for (const BoardEdge& e : snapshot.edges)
        bytes += sizeof(BoardEdge) + e.id.size() + e.from_node.size() + e.to_node.size() +
                 optional_bytes(e.color) + optional_bytes(e.label) + object_bytes(e.extra);
    return bytes;
}

bool board_undo_point(Board& board, bool merge) {
    if (!may_change(board)) return false;
    if (!merge || board.undo.empty() || board.undo.back().move) push_undo(board, board_snapshot(board));
    board.redo.clear();
    ++board.revision;
    return true;
}

bool board_undo_point_taking(Board& board) {
    if (!may_change(board)) return false;
    push_undo(board, taken_out(board));
    board.redo.clear();
    ++board.revision;
    return true;
}

bool board_move_point(Board& board, const std::vector<std::uint32_t>& cards, bool merge) {
    if (!may_change(board)) return false;
    if (!merge || board.undo.empty()) {
        BoardSnapshot entry;
        entry.move = true;
        entry.moved.reserve(cards.size());
        std::vector<std::uint8_t> taken(board.nodes.size(), 0);
        for (const std::uint32_t at : cards) {
            if (at >= board.nodes.size() || std::exchange(taken[at], 1)) continue;
            const BoardNode& card = board.nodes[at];
            entry.moved.push_back({at, card.x, card.y, card.width, card.height});
        }
        entry.bytes = sizeof(BoardSnapshot) + entry.moved.size() * sizeof(CardPlace);
        push_undo(board, std::move(entry));
    }
    board.redo.clear();
    ++board.revision;
    return true;
}

bool undo_board_change(Board& board) {
    return swap_with(board, board.undo, board.redo);
}

bool redo_board_change(Board& board) {
    return swap_with(board, board.redo, board.undo);
}

}  // namespace tavrik
