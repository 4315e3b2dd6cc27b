#include "core/board/board_undo.h"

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

void restore(Board& board, BoardSnapshot snapshot) {
    board.nodes = std::move(snapshot.nodes);
    board.edges = std::move(snapshot.edges);
    board.extra = std::move(snapshot.extra);
}

bool swap_with(Board& board, std::deque<BoardSnapshot>& from, std::deque<BoardSnapshot>& to) {
    if (from.empty()) return false;
    BoardSnapshot back = std::move(from.back());
    from.pop_back();
    to.push_back(board_snapshot(board));
    restore(board, std::move(back));
    ++board.revision;
    return true;
}

}  // namespace

BoardSnapshot board_snapshot(const Board& board) {
    BoardSnapshot snapshot{board.nodes, board.edges, board.extra};
    snapshot.bytes = snapshot_bytes(snapshot);
    return snapshot;
}

std::size_t snapshot_bytes(const BoardSnapshot& snapshot) {
    std::size_t bytes = sizeof(BoardSnapshot) + object_bytes(snapshot.extra);
    for (const BoardNode& n : snapshot.nodes)
        bytes += sizeof(BoardNode) + n.id.size() + optional_bytes(n.color) + kind_bytes(n.kind) +
                 object_bytes(n.extra);
    for (const BoardEdge& e : snapshot.edges)
        bytes += sizeof(BoardEdge) + e.id.size() + e.from_node.size() + e.to_node.size() +
                 optional_bytes(e.color) + optional_bytes(e.label) + object_bytes(e.extra);
    return bytes;
}

bool board_undo_point(Board& board, bool merge) {
    if (board.read_only || board.losses.total() > 0) return false;
    if (!merge || board.undo.empty()) {
        board.undo.push_back(board_snapshot(board));
        while (board.undo.size() > kMaxBoardUndo) board.undo.pop_front();
        std::size_t bytes = 0;
        for (const BoardSnapshot& s : board.undo) bytes += s.bytes;
        while (board.undo.size() > 1 && bytes > kMaxBoardUndoBytes) {
            bytes -= board.undo.front().bytes;
            board.undo.pop_front();
        }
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
