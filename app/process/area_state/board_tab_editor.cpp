#include "app/process/area_state/board_tab_editor.h"

#include <mutex>

#include "app/process/jobs/named_thread.h"
#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "editor/board/board_clipboard.h"
#include "editor/board/board_edits.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_keys.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

bool same_contents(const Board& a, const Board& b) {
    return a.nodes == b.nodes && a.edges == b.edges && a.extra == b.extra;
}

// Memory for a large board's first save copy, made ready by a worker: the fresh pages of a
// copy of 100,000 cards cost a frame more than copying into them does.
struct ReadyCopy {
    std::mutex lock;
    std::shared_ptr<Board> board;
};
constexpr std::size_t kReadyCopyItems = 10000;

std::shared_ptr<ReadyCopy> ready_save_copy(const Board& board) {
    const std::size_t cards = board.nodes.size(), arrows = board.edges.size();
    if (cards + arrows < kReadyCopyItems) return nullptr;
    auto ready = std::make_shared<ReadyCopy>();
    // Without a thread the first save copies into fresh memory.
    (void)start_named_thread("board copy", [ready, cards, arrows] {
        auto made = std::make_shared<Board>();
        made->nodes.resize(cards);
        made->edges.resize(arrows);
        std::lock_guard hold(ready->lock);
        ready->board = std::move(made);
    });
    return ready;
}

class BoardTabEditor final : public BoardEditor {
public:
    explicit BoardTabEditor(BoardView view) : view_(std::move(view)), ready_copy_(ready_save_copy(view_.board)) {}

    std::uint64_t revision() const override { return view_.board.revision; }
    std::string write_text() const override { return write_canvas(view_.board); }
    std::optional<std::function<std::string()>> text_to_write() const override {
        if (!save_copy_ && ready_copy_) {
            std::lock_guard hold(ready_copy_->lock);
            save_copy_ = std::move(ready_copy_->board);
        }
        ready_copy_.reset();
        return canvas_to_write(view_.board, save_copy_);
    }

    Reload reload(std::string_view text) override {
        Result<Board> read = read_canvas(text);
        if (!read) {
            // The newer file can't be shown, so a save would write over it: keep what is shown, read-only.
            view_.board.read_only = true;
            return Reload::Unreadable;
        }
        return replace_board(std::move(*read));
    }

    Reload replace_board(Board read) override {
        Board& board = view_.board;
        board.read_only = false;
        if (same_contents(board, read) && board.losses == read.losses) return Reload::Same;
        // A board that may change takes one undo point; one that lost entries takes none.
        board.losses = CanvasLosses{};
        const bool undoable = board_undo_point_taking(board);
        if (!undoable) ++board.revision;
        board.nodes = std::move(read.nodes);
        board.edges = std::move(read.edges);
        board.extra = std::move(read.extra);
        board.losses = read.losses;
        view_.editing_card.reset();
        view_.label_edit.reset();
        prune_selection(view_);
        return Reload::Replaced;
    }

    BoardResponse show(const ImRect& rect, const BoardParams& params) override { return board_ui(view_, rect, params); }
    std::size_t losses() const override { return view_.board.losses.total(); }
    bool read_only() const override { return view_.board.read_only || view_.board.losses.total() > 0; }
    bool focused() const override { return board_focused(view_); }
    void run_key(BoardKey key) override { run_board_key(view_, key); }
    bool text_focused() const override { return board_text_focused(view_); }

    const Board* board() const override { return &view_.board; }
    std::vector<std::string> selection() const override { return view_.selection; }

    std::optional<BoardCardInfo> card(std::string_view id) const override {
        const BoardNode* node = find_canvas_node(view_.board.nodes, id);
        if (!node) return std::nullopt;
        BoardCardInfo info;
        info.type = std::string(node_type_word(node->kind));
        info.color = node->color;
        if (const auto* file = std::get_if<FileCard>(&node->kind)) info.file = file->file;
        if (const auto* link = std::get_if<LinkCard>(&node->kind)) info.url = link->url;
        return info;
    }

    std::optional<BoardArrowInfo> arrow(std::string_view id) const override {
        for (const BoardEdge& edge : view_.board.edges) {
            if (edge.id != id) continue;
            BoardArrowInfo info;
            info.label = edge.label;
            info.color = edge.color;
            info.start_head = edge.from_arrowhead;
            info.end_head = edge.to_arrowhead;
            info.route = style_attribute(edge, "pathfindingMethod");
            info.pattern = style_attribute(edge, "path");
            return info;
        }
        return std::nullopt;
    }

    std::optional<BoardPoint> pointer_point() const override {
        if (!view_.pointer_world) return std::nullopt;
        return BoardPoint{view_.pointer_world->x, view_.pointer_world->y};
    }
    BoardPoint view_centre() const override { return {view_.centre.x, view_.centre.y}; }
    std::optional<std::string> copy_selection() const override { return tavrik::copy_selection(view_); }

    void set_tool(std::uint8_t tool) override {
        if (tool <= static_cast<std::uint8_t>(BoardTool::Arrow)) view_.tool = static_cast<BoardTool>(tool);
    }
    void focus_canvas() override {
        if (GuiContext* g = gui_if_any()) g->request_focus(view_.area_id);
    }
    void add_text_card(std::string_view text, BoardPoint at) override {
        if (std::optional<std::string> id = tavrik::add_text_card(view_, std::string(text), at.x, at.y)) {
            select_and_edit_card(view_, *id);
        }
    }
    void add_group(BoardPoint at) override { (void)tavrik::add_group(view_, at.x, at.y); }
    void start_editing(std::string_view id) override { edit_item(view_, std::string(id)); }
    void delete_selection() override { tavrik::delete_selection(view_); }
    void duplicate_selection() override { tavrik::duplicate_selection(view_); }
    void bring_to_front() override { bring_selection_front(view_); }
    void send_to_back() override { send_selection_back(view_); }
    void select_all() override { tavrik::select_all(view_); }
    void show_everything() override { fit_all(view_); }
    bool reveal_card(std::string_view id) override { return tavrik::reveal_card(view_, std::string(id)); }
    void set_selection_color(std::optional<std::string> color) override { tavrik::set_selection_color(view_, color); }
    void set_arrowheads(std::string_view id, bool start, bool end) override {
        set_arrow_ends(view_, std::string(id), start, end);
    }
    void set_arrow_style(std::string_view id, std::string_view name, std::optional<std::string> value) override {
        tavrik::set_arrow_style(view_, std::string(id), name, value);
    }

    BoardPoint new_card_point() const override {
        const Point p = view_.pointer_world.value_or(view_.centre);
        return {p.x, p.y};
    }
    bool editing_text_card() const override { return view_.editing_card.has_value(); }
    void insert_into_text_card(std::string_view text) override { insert_into_edited_card(view_, text); }
    void add_file_card(std::string_view path, BoardPoint at, float width, float height) override {
        (void)tavrik::add_file_card(view_, std::string(path), at.x, at.y, width, height);
    }
    void add_card(BoardNode card) override { (void)add_board_node(view_, std::move(card)); }

    bool repoint_file_cards(const CardPathChange& change) override {
        std::vector<BoardNode> nodes = view_.board.nodes;
        if (!tavrik::repoint_file_cards(nodes, change) || !board_undo_point(view_.board, false)) return false;
        view_.board.nodes = std::move(nodes);
        return true;
    }

private:
    BoardView view_;
    // The contents the last save took, reused by the next once its worker let go.
    mutable std::shared_ptr<Board> save_copy_;
    mutable std::shared_ptr<ReadyCopy> ready_copy_;
};

}  // namespace

BoardEditor::Reload BoardEditor::replace_board(Board board) { return reload(write_canvas(board)); }

bool repoint_file_cards(std::vector<BoardNode>& nodes, const CardPathChange& change) {
    bool changed = false;
    for (BoardNode& node : nodes) {
        auto* card = std::get_if<FileCard>(&node.kind);
        if (!card) continue;
        if (std::optional<std::string> moved = change(card->file)) {
            card->file = std::move(*moved);
            changed = true;
        }
    }
    return changed;
}

Result<std::unique_ptr<BoardEditor>> open_board_editor(std::string_view text, std::uint64_t gui_id) {
    Result<Board> board = read_canvas(text);
    if (!board) return make_error(board.error());
    BoardView view = new_board_view(std::move(*board), gui_id);
    // The tables by id and by place that the first frame asks for are made here, on the worker
    // that reads the board: a large board's took most of that frame. Moving the view keeps the
    // lists they were made for.
    (void)view_first_cards_like(view);
    (void)space_bounds(view.card_space, view.card_index, view.board);
    return std::unique_ptr<BoardEditor>(std::make_unique<BoardTabEditor>(std::move(view)));
}

}  // namespace tavrik
