#include "editor/board/board_clipboard.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/board/board_id.h"
#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "core/markdown/unicode_text.h"
#include "editor/board/board_edits.h"
#include "editor/queries/board_queries.h"

namespace tavrik {
namespace {

struct CardBounds {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    Point centre() const { return {(min_x + max_x) / 2, (min_y + max_y) / 2}; }
};

// The bounding box of the cards (of the listed ones when given); none without a card.
std::optional<CardBounds> bounds_of(const std::vector<BoardNode>& nodes,
                                    const std::vector<std::string>* only) {
    std::optional<CardBounds> box;
    for (const BoardNode& n : nodes) {
        if (only && std::find(only->begin(), only->end(), n.id) == only->end()) continue;
        if (!box) box = CardBounds{n.x, n.y, n.x + n.width, n.y + n.height};
        box->min_x = std::min(box->min_x, n.x);
        box->min_y = std::min(box->min_y, n.y);
        box->max_x = std::max(box->max_x, n.x + n.width);
        box->max_y = std::max(box->max_y, n.y + n.height);
    }
    return box;
}

bool has_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (mdtext::is_white_space(next_utf8(text, i))) return true;
    return false;
}

// Pastes the board's cards centred on (x, y); false when it has no card to paste.
bool paste_cards(BoardView& view, Board pasted, float x, float y) {
    std::optional<CardBounds> box = bounds_of(pasted.nodes, nullptr);
    if (!box) return false;
    const Point centre = box->centre();
    const float dx = x - centre.x, dy = y - centre.y;
    std::map<std::string, std::string> new_ids;
    std::vector<std::string> selection;
    for (BoardNode& card : pasted.nodes) {
        std::string fresh = new_board_id();
        new_ids.emplace(card.id, fresh);  // repeated ids: arrows go to the first card
        card.id = fresh;
        card.x = std::round(card.x + dx);
        card.y = std::round(card.y + dy);
        selection.push_back(std::move(fresh));
    }
    std::vector<BoardEdge> arrows;
    for (BoardEdge& arrow : pasted.edges) {
        auto from = new_ids.find(arrow.from_node), to = new_ids.find(arrow.to_node);
        if (from == new_ids.end() || to == new_ids.end()) continue;
        arrow.id = new_board_id();
        arrow.from_node = from->second;
        arrow.to_node = to->second;
        selection.push_back(arrow.id);
        arrows.push_back(std::move(arrow));
    }
    if (!board_undo_point(view.board, false)) return true;
    view.selection = std::move(selection);
    std::move(pasted.nodes.begin(), pasted.nodes.end(), std::back_inserter(view.board.nodes));
    std::move(arrows.begin(), arrows.end(), std::back_inserter(view.board.edges));
    return true;
}

}  // namespace

std::optional<std::string> copy_selection(const BoardView& view) {
    Board copied;
    copied.nodes = copy_cards_with_ids(view.board.nodes, view.selection);
    if (copied.nodes.empty()) return std::nullopt;
    copied.edges = copy_arrows_between(view.board.edges, copied.nodes);
    return write_canvas(copied);
}

void paste_board_text(BoardView& view, const std::string& text, float x, float y) {
    const std::string t(mdtext::trim_white(text));
    if (t.empty()) return;
    if (t.front() == '{') {
        Result<Board> board = read_canvas(t);
        if (board && paste_cards(view, std::move(*board), x, y)) return;
    }
    const bool address = t.starts_with("https://") || t.starts_with("http://");
    if (!address || has_white_space(t)) {
        if (!add_text_card(view, t, x, y)) return;
        view.editing_card.reset();
        commit_label_edit(view);
    } else {
        add_link_card(view, t, x, y);
    }
}

void duplicate_selection(BoardView& view) {
    std::optional<std::string> copied = copy_selection(view);
    if (!copied) return;
    std::optional<CardBounds> box = bounds_of(view.board.nodes, &view.selection);
    if (!box) return;
    const Point centre = box->centre();
    paste_board_text(view, *copied, centre.x + 30, centre.y + 30);
}

}  // namespace tavrik
