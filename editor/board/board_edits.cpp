#include "editor/board/board_edits.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/board/board_id.h"
#include "core/board/board_undo.h"
#include "core/board/move_set.h"
#include "core/markdown/unicode_text.h"
#include "editor/queries/board_queries.h"

namespace tavrik {
namespace {

bool is_selected(const BoardView& view, const std::string& id) {
    return std::find(view.selection.begin(), view.selection.end(), id) != view.selection.end();
}

BoardEdge* find_edge(Board& board, const std::string& id) {
    auto it = std::find_if(board.edges.begin(), board.edges.end(),
                           [&](const BoardEdge& e) { return e.id == id; });
    return it == board.edges.end() ? nullptr : &*it;
}

GroupCard* find_group(Board& board, const std::string& id) {
    BoardNode* node = find_canvas_node(board.nodes, id);
    return node ? std::get_if<GroupCard>(&node->kind) : nullptr;
}

// The label a target names now; none as the outer optional when the target is gone.
std::optional<std::optional<std::string>> current_label(Board& board, const LabelTarget& target) {
    if (target.kind == LabelKind::Group) {
        if (GroupCard* group = find_group(board, target.id)) return group->label;
    } else if (target.kind == LabelKind::Arrow) {
        if (BoardEdge* edge = find_edge(board, target.id)) return edge->label;
    }
    return std::nullopt;
}

std::string appended_card(BoardView& view, BoardNode card) {
    std::string id = card.id;
    view.board.nodes.push_back(std::move(card));
    return id;
}

BoardNode new_card(NodeKind kind, float x, float y, float width, float height) {
    BoardNode card;
    card.id = new_board_id();
    card.kind = std::move(kind);
    card.x = x;
    card.y = y;
    card.width = width;
    card.height = height;
    return card;
}

// A group card inserted lowest in the drawing order, selected, with its label opened.
std::string insert_group(BoardView& view, float x, float y, float width, float height) {
    BoardNode group = new_card(GroupCard{}, x, y, width, height);
    std::string id = group.id;
    view.board.nodes.insert(view.board.nodes.begin(), std::move(group));
    view.selection = {id};
    begin_label_edit(view, {LabelKind::Group, id});
    return id;
}

// The card a move drag carries: the one at its place while the card table the places came
// from stands, or that place still has its id; else the first with the id.
const BoardNode* moving_card(const BoardView& view, const BoardMoveDrag& drag, const MovingCard& item, bool places_hold) {
    const std::vector<BoardNode>& cards = view.board.nodes;
    if (item.at < cards.size() && (places_hold || cards[item.at].id == drag.id_of(item))) return &cards[item.at];
    return view_card(view, drag.id_of(item));
}

std::uint32_t card_place(const BoardView& view, const BoardNode& card) {
    return static_cast<std::uint32_t>(&card - view.board.nodes.data());
}

// The first cards of the move set's ids, in its order.
std::vector<std::uint32_t> move_set_at(const BoardView& view) {
    std::vector<std::uint32_t> chosen;
    for (const std::size_t at : view_selected_cards(view))
        if (at != kNoCard) chosen.push_back(static_cast<std::uint32_t>(at));
    if (chosen.empty()) return chosen;
    return grow_selection_at(view.board.nodes, view_first_cards_like(view), chosen);
}

// An undone or redone move only moved cards: the view's tables follow it in place.
void tables_after_step(BoardView& view, const BoardSeen& before, const BoardSnapshot& step) {
    if (!step.move) return;
    std::vector<std::uint32_t> moved;
    moved.reserve(step.moved.size());
    for (const CardPlace& place : step.moved) moved.push_back(place.at);
    view_cards_moved(view, before, moved);
}

}  // namespace

void board_undo(BoardView& view) {
    view.editing_card.reset();
    commit_label_edit(view);
    const BoardSeen before = seen_now(view.board);
    if (undo_board_change(view.board)) tables_after_step(view, before, view.board.redo.back());
}

void board_redo(BoardView& view) {
    view.editing_card.reset();
    commit_label_edit(view);
    const BoardSeen before = seen_now(view.board);
    if (redo_board_change(view.board)) tables_after_step(view, before, view.board.undo.back());
}

void select_all(BoardView& view) {
    view.selection = all_item_ids(view.board.nodes, view.board.edges);
}

void prune_selection(BoardView& view) {
    // Runs every frame: a few selected arrows are looked for along the list, many through a set.
    const std::vector<std::size_t>& at = view_selected_cards(view);
    const auto others = static_cast<std::size_t>(std::count(at.begin(), at.end(), kNoCard));
    if (others == 0) return;
    const auto no_card = [&](const std::string& id) { return !view_card(view, id); };
    std::unordered_set<std::string_view, CardIdHash, std::equal_to<>> arrows;
    if (others > 8)
        for (const BoardEdge& edge : view.board.edges) arrows.insert(edge.id);
    const auto is_arrow = [&](const std::string& id) {
        if (others > 8) return arrows.contains(id);
        return std::any_of(view.board.edges.begin(), view.board.edges.end(), [&](const BoardEdge& e) { return e.id == id; });
    };
    std::erase_if(view.selection, [&](const std::string& id) { return no_card(id) && !is_arrow(id); });
}

bool reveal_card(BoardView& view, const std::string& id) {
    const BoardNode* card = find_canvas_node(view.board.nodes, id);
    if (!card) return false;
    view.fitted = true;
    view.centre = {card->x + card->width / 2, card->y + card->height / 2};
    view.selection = {id};
    return true;
}

void select_and_edit_card(BoardView& view, const std::string& id) {
    commit_label_edit(view);
    view.selection = {id};
    view.editing_card = id;
    view.editing_frames = 0;
    view.merge_typing = false;
}

void edit_item(BoardView& view, const std::string& id) {
    if (const BoardNode* card = find_canvas_node(view.board.nodes, id)) {
        const bool plugin_card = std::find(view.plugin_cards.begin(), view.plugin_cards.end(),
                                           id) != view.plugin_cards.end();
        if (std::holds_alternative<TextCard>(card->kind) && !plugin_card) {
            select_and_edit_card(view, id);
        } else if (std::holds_alternative<GroupCard>(card->kind)) {
            begin_label_edit(view, {LabelKind::Group, id});
        }
        return;
    }
    if (find_edge(view.board, id)) begin_label_edit(view, {LabelKind::Arrow, id});
}

void begin_label_edit(BoardView& view, const LabelTarget& target) {
    view.editing_card.reset();
    commit_label_edit(view);
    std::optional<std::optional<std::string>> label = current_label(view.board, target);
    if (!label) return;
    view.label_edit = LabelEdit{label->value_or(""), target, 0};
}

void commit_label_edit(BoardView& view) {
    if (!view.label_edit) return;
    const LabelEdit edit = std::move(*view.label_edit);
    view.label_edit.reset();
    if (edit.target.kind == LabelKind::None) return;
    const std::string_view trimmed = mdtext::trim_white(edit.buffer);
    std::optional<std::string> label;
    if (!trimmed.empty()) label = std::string(trimmed);
    std::optional<std::optional<std::string>> now = current_label(view.board, edit.target);
    if (now && *now == label) return;
    if (!board_undo_point(view.board, false)) return;
    if (edit.target.kind == LabelKind::Group) {
        if (GroupCard* group = find_group(view.board, edit.target.id))
            group->label = std::move(label);
    } else if (BoardEdge* edge = find_edge(view.board, edit.target.id)) {
        edge->label = std::move(label);
    }
}

std::optional<std::string> add_text_card(BoardView& view, const std::string& text, float x,
                                         float y) {
    if (!board_undo_point(view.board, false)) return std::nullopt;
    std::string id = appended_card(
        view, new_card(TextCard{text}, std::round(x - 130), std::round(y - 70), 260, 140));
    select_and_edit_card(view, id);
    return id;
}

std::optional<std::string> add_link_card(BoardView& view, const std::string& address, float x,
                                         float y) {
    if (!board_undo_point(view.board, false)) return std::nullopt;
    std::string id = appended_card(
        view, new_card(LinkCard{address}, std::round(x - 180), std::round(y - 50), 360, 100));
    view.selection = {id};
    return id;
}

std::optional<std::string> add_file_card(BoardView& view, const std::string& path, float x, float y,
                                         float width, float height) {
    if (!board_undo_point(view.board, false)) return std::nullopt;
    std::string id =
        appended_card(view, new_card(FileCard{path, std::nullopt}, std::round(x - width / 2),
                                     std::round(y - height / 2), width, height));
    view.selection = {id};
    return id;
}

std::optional<std::string> add_board_node(BoardView& view, BoardNode card) {
    if (!board_undo_point(view.board, false)) return std::nullopt;
    std::string id = appended_card(view, std::move(card));
    view.selection = {id};
    return id;
}

std::optional<std::string> add_group(BoardView& view, float x, float y) {
    bool any = false;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (const BoardNode& n : view.board.nodes) {
        if (!is_selected(view, n.id)) continue;
        min_x = any ? std::min(min_x, n.x) : n.x;
        min_y = any ? std::min(min_y, n.y) : n.y;
        max_x = any ? std::max(max_x, n.x + n.width) : n.x + n.width;
        max_y = any ? std::max(max_y, n.y + n.height) : n.y + n.height;
        any = true;
    }
    if (!board_undo_point(view.board, false)) return std::nullopt;
    if (any)
        return insert_group(view, std::round(min_x - 30), std::round(min_y - 30),
                            std::round(max_x - min_x + 60), std::round(max_y - min_y + 60));
    return insert_group(view, std::round(x - 300), std::round(y - 200), 600, 400);
}

void place_drawn_card(BoardView& view, BoardTool tool, Point start, Point end) {
    const float min_x = std::min(start.x, end.x), min_y = std::min(start.y, end.y);
    const float width = std::max(start.x, end.x) - min_x, height = std::max(start.y, end.y) - min_y;
    const bool big = width >= 60 && height >= 40;
    const float rx = std::round(min_x), ry = std::round(min_y), rw = std::round(width),
                rh = std::round(height);
    if (tool == BoardTool::Text) {
        std::optional<std::string> id = add_text_card(view, "", start.x, start.y);
        if (!id || !big || !board_undo_point(view.board, true)) return;
        if (BoardNode* card = find_canvas_node(view.board.nodes, *id)) {
            card->x = rx;
            card->y = ry;
            card->width = rw;
            card->height = rh;
        }
    } else if (tool == BoardTool::Group) {
        if (!big) {
            add_group(view, start.x, start.y);
        } else if (board_undo_point(view.board, false)) {
            insert_group(view, rx, ry, rw, rh);
        }
    }
}

void delete_selection(BoardView& view) {
    if (view.selection.empty()) return;
    const std::vector<std::string> removed = std::move(view.selection);
    view.selection.clear();
    if (!board_undo_point(view.board, false)) return;
    drop_board_nodes(view.board.nodes, removed);
    drop_board_edges(view.board.edges, removed, view.board.nodes);
    if (view.editing_card &&
        std::find(removed.begin(), removed.end(), *view.editing_card) != removed.end())
        view.editing_card.reset();
}

void set_selection_color(BoardView& view, const std::optional<std::string>& color) {
    if (!board_undo_point(view.board, false)) return;
    for (BoardNode& n : view.board.nodes)
        if (is_selected(view, n.id)) n.color = color;
    for (BoardEdge& e : view.board.edges)
        if (is_selected(view, e.id)) e.color = color;
}

void send_selection_back(BoardView& view) {
    if (board_undo_point(view.board, false)) send_nodes_to_back(view.board.nodes, view.selection);
}

void bring_selection_front(BoardView& view) {
    if (board_undo_point(view.board, false)) bring_nodes_to_front(view.board.nodes, view.selection);
}

void set_arrow_style(BoardView& view, const std::string& arrow_id, std::string_view name,
                     const std::optional<std::string>& value) {
    if (!board_undo_point(view.board, false)) return;
    if (BoardEdge* edge = find_edge(view.board, arrow_id)) set_style_attribute(*edge, name, value);
}

void set_arrow_ends(BoardView& view, const std::string& arrow_id, bool from_arrowhead,
                    bool to_arrowhead) {
    if (!board_undo_point(view.board, false)) return;
    if (BoardEdge* edge = find_edge(view.board, arrow_id)) {
        edge->from_arrowhead = from_arrowhead;
        edge->to_arrowhead = to_arrowhead;
    }
}

void move_selection(BoardView& view, float dx, float dy) {
    const std::vector<std::uint32_t> places = move_set_at(view);
    const BoardSeen before = seen_now(view.board);
    if (places.empty() || !board_move_point(view.board, places, false)) return;
    for (const std::uint32_t at : places) {
        view.board.nodes[at].x += dx;
        view.board.nodes[at].y += dy;
    }
    view_cards_moved(view, before, places);
}

void begin_move_drag(BoardView& view, Point start) {
    BoardMoveDrag drag;
    drag.start = start;
    const std::vector<std::uint32_t> places = move_set_at(view);
    std::size_t id_bytes = 0;
    for (const std::uint32_t at : places) id_bytes += view.board.nodes[at].id.size();
    drag.items.reserve(places.size());
    drag.ids.reserve(id_bytes);
    for (const std::uint32_t at : places) {
        const BoardNode& card = view.board.nodes[at];
        drag.items.push_back({at, card.x, card.y, static_cast<std::uint32_t>(drag.ids.size()),
                              static_cast<std::uint32_t>(card.id.size())});
        drag.ids += card.id;
    }
    drag.index_made = view.card_index.made;
    view.drag = std::move(drag);
}

void drag_move_to(BoardView& view, Point point) {
    if (!view.drag) return;
    auto* drag = std::get_if<BoardMoveDrag>(&*view.drag);
    if (!drag) return;
    const float dx = point.x - drag->start.x, dy = point.y - drag->start.y;
    if (dx == 0 && dy == 0) return;
    // The cards are found before the undo point, while the view's tables are made for the board.
    std::vector<std::uint32_t> places, items;
    view_first_cards_like(view);  // the card table as the board is now
    const bool places_hold = view.card_index.made == drag->index_made;
    for (std::uint32_t i = 0; i < drag->items.size(); ++i)
        if (const BoardNode* card = moving_card(view, *drag, drag->items[i], places_hold)) {
            places.push_back(card_place(view, *card));
            items.push_back(i);
        }
    const BoardSeen before = seen_now(view.board);
    if (!board_move_point(view.board, places, drag->undo_taken)) return;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const MovingCard& item = drag->items[items[k]];
        BoardNode& card = view.board.nodes[places[k]];
        card.x = std::round(item.x + dx);
        card.y = std::round(item.y + dy);
    }
    view_cards_moved(view, before, places);
    drag->undo_taken = true;
}

}  // namespace tavrik
