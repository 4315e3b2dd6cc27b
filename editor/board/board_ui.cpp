#include "editor/board/board_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "core/board/board_id.h"
#include "core/board/board_undo.h"
#include "editor/board/board_bars.h"
#include "editor/board/board_clipboard.h"
#include "editor/board/board_edits.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_input.h"
#include "editor/board/board_paint.h"
#include "editor/drawing/dashed_lines.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/frame_stages.h"
#include "editor/frame/editor_ui.h"
#include "editor/layout/line_figures.h"
#include "editor/queries/board_queries.h"
#include "shared/ascii_trim.h"
#include "shared/sip_hash.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/gui/response_over.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/text_input.h"
#include "ui/shell/commands/binding_edit.h"

namespace tavrik {
namespace {

Id part_id(const BoardView& view, std::string_view word) { return id_with(view.area_id, word); }

bool selected(const BoardView& view, const std::string& id) {
    return std::find(view.selection.begin(), view.selection.end(), id) != view.selection.end();
}

bool is_text(const BoardNode& card) { return std::holds_alternative<TextCard>(card.kind); }
bool is_group_card(const BoardNode& card) { return std::holds_alternative<GroupCard>(card.kind); }

std::uint64_t text_hash(std::string_view text) { return sip_hash(text, 0, 0, 1, 3); }

float round_half_away(float v) { return std::round(v); }

void zoom_about(BoardView& view, const ImRect& rect, ImVec2 pointer, float new_zoom) {
    new_zoom = std::clamp(new_zoom, kBoardMinZoom, kBoardMaxZoom);
    const ImVec2 a = pointer - rect.GetCenter();
    view.centre.x += a.x / view.zoom - a.x / new_zoom;
    view.centre.y += a.y / view.zoom - a.y / new_zoom;
    view.zoom = new_zoom;
}

void select_only_or_toggle(BoardView& view, const std::string& id, const Modifiers& mods) {
    if (!mods.shift && !mods.command && !mods.ctrl) {
        view.selection = {id};
        return;
    }
    auto it = std::find(view.selection.begin(), view.selection.end(), id);
    if (it != view.selection.end()) view.selection.erase(it);
    else view.selection.push_back(id);
}

void start_drag(BoardView& view, const ImRect& rect, const BoardInput& in, ImVec2 press) {
    const Point p = board_to_world(view, rect, press);
    gui().request_focus(view.area_id);
    if (in.space || in.middle || view.tool == BoardTool::Hand) {
        view.drag = BoardPanDrag{};
        return;
    }
    if (view.tool == BoardTool::Text || view.tool == BoardTool::Group) {
        view.drag = BoardNewCardDrag{p, p, view.tool};
        return;
    }
    const BoardHit hit = board_hit_test(view, rect, press);
    if (view.tool == BoardTool::Arrow) {
        const BoardNode* card = hit.kind <= BoardHitKind::Card ? view_card(view, hit.id) : nullptr;
        if (card) {
            view.drag = BoardConnectDrag{card->id, p, nearest_side(card_screen_rect(view, rect, *card), press)};
        } else {
            view.drag = BoardPanDrag{};
        }
        return;
    }
    switch (hit.kind) {
        case BoardHitKind::ConnectionHandle:
            view.drag = BoardConnectDrag{hit.id, p, static_cast<BoardSide>(hit.sub)};
            break;
        case BoardHitKind::ResizeHandle:
            if (const BoardNode* card = view_card(view, hit.id)) {
                view.drag = BoardResizeDrag{card->id, p, {card->x, card->y, card->width, card->height}, false, hit.sub};
            }
            break;
        case BoardHitKind::Card:
            if (!selected(view, hit.id)) {
                if (in.mods.shift) view.selection.push_back(hit.id);
                else view.selection = {hit.id};
            }
            begin_move_drag(view, p);
            break;
        case BoardHitKind::Arrow:
            view.selection = {hit.id};
            view.drag = BoardPanDrag{};
            break;
        case BoardHitKind::Nothing:
            view.drag = BoardBoxSelect{in.mods.shift ? view.selection : std::vector<std::string>{}, p, p};
            break;
    }
}

void continue_drag(BoardView& view, const ImRect& rect, const BoardInput& in) {
    if (!view.drag) return;
    const Point p = board_to_world(view, rect, in.pointer);
    std::visit(
        [&](auto& d) {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, BoardPanDrag>) {
                view.centre.x -= in.delta.x / view.zoom;
                view.centre.y -= in.delta.y / view.zoom;
            } else if constexpr (std::is_same_v<D, BoardBoxSelect>) {
                d.current = p;
            } else if constexpr (std::is_same_v<D, BoardMoveDrag>) {
                drag_move_to(view, p);
            } else if constexpr (std::is_same_v<D, BoardResizeDrag>) {
                const float dx = p.x - d.start.x, dy = p.y - d.start.y;
                if (dx == 0 && dy == 0) return;
                const BoardRect r = resize_rect(d.start_rect, static_cast<ResizeHandle>(d.handle), dx, dy);
                BoardNode* card = view_card(view, d.card);
                if (!card) return;
                const std::vector<std::uint32_t> place{static_cast<std::uint32_t>(card - view.board.nodes.data())};
                const BoardSeen before = seen_now(view.board);
                if (!board_move_point(view.board, place, d.undo_taken)) return;
                d.undo_taken = true;
                card->x = round_half_away(r.x);
                card->y = round_half_away(r.y);
                card->width = round_half_away(r.width);
                card->height = round_half_away(r.height);
                view_cards_moved(view, before, place);
            } else if constexpr (std::is_same_v<D, BoardConnectDrag>) {
                d.end = p;
            } else if constexpr (std::is_same_v<D, BoardNewCardDrag>) {
                d.current = p;
            }
        },
        *view.drag);
}

void finish_connect(BoardView& view, const ImRect& rect, const BoardConnectDrag& d) {
    view.tool = BoardTool::Select;
    const ImVec2 e = board_to_screen(view, rect, d.end);
    const BoardNode* target = nullptr;
    for (auto it = view.board.nodes.rbegin(); it != view.board.nodes.rend(); ++it) {
        if (it->id != d.from && card_screen_rect(view, rect, *it).Contains(e)) {
            target = &*it;
            break;
        }
    }
    if (target) {
        const BoardSide to_side = nearest_side(card_screen_rect(view, rect, *target), e);
        for (const BoardEdge& edge : view.board.edges) {
            if (edge.from_node == d.from && edge.to_node == target->id) return;
        }
        const std::string to = target->id;
        if (!board_undo_point(view.board, false)) return;
        view.board.edges.push_back(new_board_edge(d.from, d.side, to, to_side));
        return;
    }
    const BoardNode* from = view_card(view, d.from);
    if (!from) return;
    if (d.end.x >= from->x && d.end.x <= from->x + from->width && d.end.y >= from->y &&
        d.end.y <= from->y + from->height) {
        return;
    }
    BoardNode card;
    card.id = new_board_id();
    card.kind = TextCard{};
    card.x = round_half_away(d.end.x - 130);
    card.y = round_half_away(d.end.y - 70);
    const std::optional<std::string> id = add_board_node(view, std::move(card));
    if (!id) return;
    // The arrow joins the card's undo step.
    if (!board_undo_point(view.board, true)) return;
    view.board.edges.push_back(new_board_edge(d.from, d.side, *id, std::nullopt));
    select_and_edit_card(view, *id);
}

void stop_drag(BoardView& view, const ImRect& rect) {
    if (!view.drag) return;
    BoardDrag drag = std::move(*view.drag);
    view.drag.reset();
    if (auto* box = std::get_if<BoardBoxSelect>(&drag)) {
        std::vector<std::string> picked = box->base;
        for (std::string& id : cards_in_box(view.board.nodes, box->start, box->current)) {
            if (std::find(picked.begin(), picked.end(), id) == picked.end()) picked.push_back(std::move(id));
        }
        view.selection = std::move(picked);
    } else if (auto* made = std::get_if<BoardNewCardDrag>(&drag)) {
        view.tool = BoardTool::Select;
        place_drawn_card(view, made->tool, made->start, made->current);
    } else if (auto* connect = std::get_if<BoardConnectDrag>(&drag)) {
        finish_connect(view, rect, *connect);
    }
}

void double_click(BoardView& view, const ImRect& rect, const BoardParams& params, ImVec2 pointer,
                  BoardResponse& response) {
    const BoardHit hit = board_hit_test(view, rect, pointer);
    const Point p = board_to_world(view, rect, pointer);
    if (hit.kind == BoardHitKind::Nothing) {
        add_text_card(view, "", p.x, p.y);
    } else if (hit.kind == BoardHitKind::Arrow) {
        begin_label_edit(view, {LabelKind::Arrow, hit.id});
    } else if (hit.kind == BoardHitKind::Card) {
        const BoardNode* card = view_card(view, hit.id);
        if (!card) return;
        if (is_text(*card)) {
            if (std::find(view.plugin_cards.begin(), view.plugin_cards.end(), card->id) == view.plugin_cards.end()) {
                select_and_edit_card(view, card->id);
            }
        } else if (const auto* file = std::get_if<FileCard>(&card->kind)) {
            if (params.vault_folder) response.open = CardLink{std::nullopt, file->file};
        } else if (const auto* link = std::get_if<LinkCard>(&card->kind)) {
            response.open = CardLink{link->url, std::nullopt};
        } else if (is_group_card(*card)) {
            begin_label_edit(view, {LabelKind::Group, card->id});
        }
    }
}

void secondary_click(BoardView& view, const ImRect& rect, ImVec2 pointer, BoardResponse& response) {
    const BoardHit hit = board_hit_test(view, rect, pointer);
    if (hit.kind == BoardHitKind::Arrow) {
        if (!selected(view, hit.id)) view.selection = {hit.id};
        response.menu = std::tuple(pointer.x, pointer.y, BoardMenuTarget(board_target::Arrow{hit.id}));
    } else if (hit.kind == BoardHitKind::Nothing) {
        view.selection.clear();
        const Point p = board_to_world(view, rect, pointer);
        response.menu = std::tuple(pointer.x, pointer.y, BoardMenuTarget(board_target::Canvas{{p.x, p.y}}));
    } else {
        if (!selected(view, hit.id)) view.selection = {hit.id};
        response.menu = std::tuple(pointer.x, pointer.y, BoardMenuTarget(board_target::Card{hit.id}));
    }
    gui().request_focus(view.area_id);
}

// The board's clipboard: copy, cut and paste while the board itself has the keyboard. Its keys
// are commands (board_keys.h), which the application runs through its chords.
void clipboard(BoardView& view) {
    GuiContext& g = gui();
    if (!g.has_focus(view.area_id) || view.editing_card || view.label_edit) return;
    g.lock_focus(view.area_id, FocusLock{false, true, true});
    for (const InputEvent& e : std::vector<InputEvent>(g.events())) {
        if (view.editing_card || view.label_edit) return;
        if (e.kind == InputEvent::Kind::Copy || e.kind == InputEvent::Kind::Cut) {
            if (std::optional<std::string> text = copy_selection(view)) {
                g.copy_text(std::move(*text));
                if (e.kind == InputEvent::Kind::Cut) delete_selection(view);
            }
        } else if (e.kind == InputEvent::Kind::Paste) {
            const Point at = view.pointer_world.value_or(view.centre);
            paste_board_text(view, e.text, at.x, at.y);
        }
    }
}

// --- Painting: the plugins' cards, the editors in place and the marks ---

// The plugins' cards, in the order they were found, each drawn by its plugin inside its card.
// Over each card, after the plugin's parts (which keep the presses they take), a drag area
// moves the card as a press on any card does.
void paint_plugin_cards(BoardView& view, const BoardParams& params, const Paint& p, const BoardInput& in) {
    if (!params.draw_plugin_card) return;
    const std::vector<std::string> ids = view.plugin_cards;
    for (const std::string& id : ids) {
        const BoardNode* card = view_card(view, id);
        if (!card) continue;
        const ImRect whole = card_screen_rect(view, p.rect, *card);
        if (!whole.Overlaps(p.rect)) continue;
        ImRect r = whole;
        r.Expand(-12.0f * view.zoom);
        if (r.GetWidth() > 0 && r.GetHeight() > 0) {
            ImRect clip = r;
            clip.ClipWithFull(p.rect);
            p.dl->PushClipRect(clip.Min, clip.Max, true);
            params.draw_plugin_card(*card, r);
            p.dl->PopClipRect();
        }
        ImRect grip = whole;
        grip.ClipWithFull(p.rect);
        const Response move =
            interact_over_children(grip, id_with(id_with(view.area_id, "plugin-card"), id + "/plugin-move"), Sense::drags());
        if (move.drag_started) {
            if (!selected(view, id)) view.selection = {id};
            begin_move_drag(view, board_to_world(view, p.rect, in.primary_pressed_at));
        } else if (move.dragged && view.drag && std::holds_alternative<BoardMoveDrag>(*view.drag)) {
            drag_move_to(view, board_to_world(view, p.rect, in.pointer));
        }
        if (move.drag_stopped) view.drag.reset();
    }
}

void text_card_editor(BoardView& view, const BoardParams& params, const Paint& p, BoardResponse& response) {
    if (!view.editing_card) return;
    BoardNode* card = view_card(view, *view.editing_card);
    if (!card || !is_text(*card)) return;
    GuiContext& g = gui();
    const ImRect r = card_screen_rect(view, p.rect, *card);
    const ImRect e(r.Min + ImVec2(1, 1), r.Max - ImVec2(1, 1));
    const std::string& text = std::get<TextCard>(card->kind).text;
    const std::string id = card->id;
    NoteEditor& editor = card_editor(view, id, text_hash(text), text, g.time());
    CardEditor& entry = view.card_editors.at(id);
    const Id focus = editor_ids(editor.widget_id).text;
    if (view.editing_frames == 0) {
        const CharIdx end = editor.doc.len_chars();
        editor.doc.set_selection(Selection{end, end});
        entry.seen_version = editor.doc.change_counter();
    }
    if (view.editing_frames < 2 && !g.has_focus(focus)) g.request_focus(focus);
    ++view.editing_frames;
    if (g.has_focus(focus) && key_pressed(Key::Escape) && editor.slash_menu.phase == SlashMenuPhase::Closed &&
        editor.link_menu.phase == LinkMenuPhase::Closed) {
        view.editing_card.reset();
        g.request_focus(view.area_id);
        return;
    }
    fill(p.dl, r, p.r, p.theme.raised);
    outline(p.dl, r, p.r, 2.0f, p.theme.accent);
    EditorParams ep = params.editor;
    ep.font_size = std::max(p.t, 9.0f);
    ep.line_width = 1.0e6f;
    ep.compact = true;
    ep.read_only = false;
    EditorResponse er = editor_ui(editor, e, ep);
    const bool ends = view.editing_frames >= 3 && !g.has_focus(focus);
    if (editor.doc.change_counter() != entry.seen_version) {
        entry.seen_version = editor.doc.change_counter();
        std::string now_text = editor.doc.rope().to_string();
        entry.text_hash = text_hash(now_text);
        if (board_undo_point(view.board, view.merge_typing)) {
            if (BoardNode* still = view_card(view, id)) {
                if (auto* t = std::get_if<TextCard>(&still->kind)) t->text = std::move(now_text);
            }
            view.merge_typing = true;
        }
    }
    if (ends) view.editing_card.reset();
    response.followed_link = std::move(er.link);
    response.commands = std::move(er.commands);
}

void label_editor(BoardView& view, const Paint& p) {
    if (!view.label_edit) return;
    GuiContext& g = gui();
    const float s = std::round(std::clamp(view.zoom, 0.6f, 1.6f) * 14.0f);
    const float fw = std::round(std::clamp(view.zoom, 0.6f, 1.4f) * 240.0f), fh = s * 1.9f;
    ImRect field;
    const LabelTarget target = view.label_edit->target;
    if (target.kind == LabelKind::Group) {
        const BoardNode* group = view_card(view, target.id);
        if (!group) {
            view.label_edit.reset();
            return;
        }
        const ImRect r = card_screen_rect(view, p.rect, *group);
        field = ImRect(ImVec2(r.Min.x, r.Min.y - fh - 4), ImVec2(r.Min.x + fw, r.Min.y - 4));
    } else {
        auto it = std::find_if(view.board.edges.begin(), view.board.edges.end(),
                               [&](const BoardEdge& e) { return e.id == target.id; });
        std::optional<RoutedArrow> route;
        if (it != view.board.edges.end()) route = route_board_edge(view, p.rect, *it);
        if (!route || route->points.empty()) {
            view.label_edit.reset();
            return;
        }
        const ImVec2 at = halfway_along(route->points);
        field = ImRect(at - ImVec2(fw, fh) * 0.5f, at + ImVec2(fw, fh) * 0.5f);
    }
    fill(p.dl, field, 6.0f, p.theme.bg);
    outline(p.dl, field, 6.0f, 1.5f, p.theme.accent);
    const Id id = part_id(view, "label");
    const float inner_w = fw - 20.0f * std::min(view.zoom, 1.0f), row = std::ceil(s * 1.35f);
    const ImRect edit_rect(field.GetCenter() - ImVec2(inner_w, row) * 0.5f, field.GetCenter() + ImVec2(inner_w, row) * 0.5f);
    TextEditLook look;
    look.size = s;
    look.weight = 500.0f;
    look.color = p.theme.text;
    if (view.label_edit->frames < 2 && !g.has_focus(id)) g.request_focus(id);
    ++view.label_edit->frames;
    const bool enter = g.has_focus(id) && key_pressed(Key::Enter);
    const bool escape = g.has_focus(id) && key_pressed(Key::Escape);
    const EditResponse er = place_text_edit(edit_rect, id, view.label_edit->buffer, look);
    if (escape) {
        view.label_edit.reset();
        g.request_focus(view.area_id);
    } else if (enter) {
        commit_label_edit(view);
        g.request_focus(view.area_id);
    } else if (view.label_edit->frames > 2 && !g.has_focus(id) && !er.has_focus) {
        commit_label_edit(view);
    }
}

void paint_marks(const BoardView& view, const Paint& p, ImVec2 pointer) {
    std::vector<std::uint32_t> near;
    std::vector<std::string> boxed;
    if (view.drag) {
        if (const auto* box = std::get_if<BoardBoxSelect>(&*view.drag)) {
            boxed = cards_in_box(view.board.nodes, box->start, box->current);
        }
    }
    if (!view.selection.empty() || !boxed.empty()) {
        // Marks by card: a selected id marks its first card, and so every card with that id.
        std::vector<std::uint8_t> marked(view.board.nodes.size(), 0);
        for (const std::size_t at : view_selected_cards(view))
            if (at != kNoCard) marked[at] = 1;
        for (const std::string& id : boxed)
            if (const BoardNode* card = view_card(view, id)) marked[static_cast<std::size_t>(card - view.board.nodes.data())] = 1;
        // Outlines past the board's rectangle are clipped away: only the cards near it are asked.
        // One outline a pixel rectangle: a selected stack is outlined once.
        view_cards_near(view, world_box_under(view, p.rect, p.rect, 4.0f), near);
        std::unordered_set<PixelRect, PixelRectHash> outlined;
        const std::vector<std::uint32_t>& first_like = view_first_cards_like(view);
        const BoardNode* last = nullptr;  // the card outlined last: one of its place and size is outlined already
        for (const std::uint32_t at : near) {
            const BoardNode& card = view.board.nodes[at];
            if (!marked[first_like[at]] || view.editing_card == card.id) continue;
            if (last && card.x == last->x && card.y == last->y && card.width == last->width && card.height == last->height)
                continue;
            last = &card;
            ImRect r = card_screen_rect(view, p.rect, card);
            r.Expand(1.0f);
            if (outlined.insert(pixel_rect(r)).second) outline(p.dl, r, p.r, 2.0f, p.theme.accent);
        }
    }
    if (view.selection.size() == 1 && !view.editing_card) {
        if (const BoardNode* card = view_card(view, view.selection.front())) {
            const ImRect r = card_screen_rect(view, p.rect, *card);
            for (ImVec2 corner : {r.Min, ImVec2(r.Max.x, r.Min.y), r.Max, ImVec2(r.Min.x, r.Max.y)}) {
                const ImRect sq = centred(corner, 7, 7);
                fill(p.dl, sq, 2.0f, p.theme.bg);
                outline(p.dl, sq, 2.0f, 1.5f, p.theme.accent);
            }
        }
    }
    const BoardConnectDrag* connect = view.drag ? std::get_if<BoardConnectDrag>(&*view.drag) : nullptr;
    std::optional<std::string> handles_on;
    if (connect) handles_on = connect->from;
    else if (view.hovered_card) handles_on = view.hovered_card;
    else if (!view.selection.empty() && view_card(view, view.selection.front())) handles_on = view.selection.front();
    if (handles_on && handles_on != view.editing_card) {
        if (const BoardNode* card = view_card(view, *handles_on)) {
            const ImRect r = card_screen_rect(view, p.rect, *card);
            for (std::uint8_t s = 0; s < 4; ++s) {
                const ImVec2 m = side_midpoint(r, static_cast<BoardSide>(s));
                const float radius = std::sqrt(ImLengthSqr(m - pointer)) <= 9.0f ? 6.5f : 5.0f;
                circle(p.dl, m, radius, p.theme.bg);
                ring(p.dl, m, radius, 1.5f, p.theme.accent);
            }
        }
    }
    if (connect) {
        const ImVec2 e = board_to_screen(view, p.rect, connect->end);
        view_plain_cards_near(view, world_box_under(view, p.rect, p.rect, 0.0f), near);
        for (const std::uint32_t at : near) {
            const BoardNode& card = view.board.nodes[at];
            if (card.id == connect->from || is_group_card(card)) continue;
            const ImRect r = card_screen_rect(view, p.rect, card);
            if (!r.Overlaps(p.rect)) continue;
            const bool in = r.Contains(e);
            const BoardSide near = nearest_side(r, e);
            for (std::uint8_t s = 0; s < 4; ++s) {
                const ImVec2 m = side_midpoint(r, static_cast<BoardSide>(s));
                circle(p.dl, m, in && near == static_cast<BoardSide>(s) ? 6.5f : 5.0f, p.theme.bg);
                ring(p.dl, m, 5.0f, 1.5f, in ? p.theme.accent : p.theme.accent.scaled(0.4f));
            }
        }
        if (const BoardNode* from = view_card(view, connect->from)) {
            const ImVec2 s = side_midpoint(card_screen_rect(view, p.rect, *from), connect->side);
            const float d = std::clamp(std::sqrt(ImLengthSqr(e - s)) * 0.4f, view.zoom * 24, view.zoom * 160);
            p.dl->AddBezierCubic(s, s + side_normal(connect->side) * d, e, e, p.theme.accent.to_imgui(), p.w);
            circle(p.dl, e, 5.0f, p.theme.accent);
        }
    }
    if (view.drag) {
        if (const auto* box = std::get_if<BoardBoxSelect>(&*view.drag)) {
            ImRect r(board_to_screen(view, p.rect, box->start), board_to_screen(view, p.rect, box->start));
            r.Add(board_to_screen(view, p.rect, box->current));
            fill(p.dl, r, 2.0f, p.theme.accent.scaled(0.08f));
            outline(p.dl, r, 2.0f, 1.0f, p.theme.accent.scaled(0.8f));
        } else if (const auto* made = std::get_if<BoardNewCardDrag>(&*view.drag)) {
            ImRect r(board_to_screen(view, p.rect, made->start), board_to_screen(view, p.rect, made->start));
            r.Add(board_to_screen(view, p.rect, made->current));
            if (made->tool == BoardTool::Text) {
                fill(p.dl, r, p.r, p.theme.accent.scaled(0.08f));
                outline(p.dl, r, p.r, 1.5f, p.theme.accent);
            } else {
                const ImVec2 corners[] = {r.Min, ImVec2(r.Max.x, r.Min.y), r.Max, ImVec2(r.Min.x, r.Max.y), r.Min};
                add_dashed_polyline(p.dl, std::vector<ImVec2>(std::begin(corners), std::end(corners)), 6, 4, 1.5f,
                              p.theme.accent.to_imgui());
            }
        }
    }
}

void set_cursor(const BoardView& view, const BoardHit& hover, const BoardInput& in) {
    if (std::optional<CursorIcon> cursor = board_cursor(view, hover, in.space)) gui().set_cursor(*cursor);
}

// A file dragged from the app's own lists: onto the card being edited, a note file card, a
// text card, or the board (a new file card). The target, or the board, is outlined meanwhile.
void drop_vault_item(BoardView& view, const Paint& p, const BoardInput& in, BoardResponse& response) {
    const ImVec2 pointer = in.pointer;
    if (!drop_payload_present() || !p.rect.Contains(pointer)) return;
    const Point at = board_to_world(view, p.rect, pointer);
    const BoardNode* target = nullptr;
    for (auto it = view.board.nodes.rbegin(); it != view.board.nodes.rend(); ++it) {
        if (is_group_card(*it) || !card_screen_rect(view, p.rect, *it).Contains(pointer)) continue;
        const bool text = is_text(*it) &&
                          std::find(view.plugin_cards.begin(), view.plugin_cards.end(), it->id) == view.plugin_cards.end();
        const auto* file = std::get_if<FileCard>(&it->kind);
        if (text || (file && is_note_path(file->file))) {
            target = &*it;
            break;
        }
    }
    if (target) {
        ImRect r = card_screen_rect(view, p.rect, *target);
        r.Expand(2.0f);
        outline(p.dl, r, p.r, 2.0f, p.theme.accent);
    } else {
        ImRect r = p.rect;
        r.Expand(-2.0f);
        outline(p.dl, r, 6.0f, 2.0f, p.theme.accent);
    }
    if (!in.primary_released) return;
    const std::string id = target ? target->id : std::string();
    std::optional<DropText> dropped = take_drop_text();
    if (!dropped) return;
    BoardNode* card = target ? view_card(view, id) : nullptr;
    if (card && view.editing_card == id) {
        insert_into_edited_card(view, dropped->text);
    } else if (const auto* file = card ? std::get_if<FileCard>(&card->kind) : nullptr) {
        response.append_to_note = std::pair(file->file, dropped->text);
    } else if (card) {
        if (!board_undo_point(view.board, false)) return;
        std::string& text = std::get<TextCard>(card->kind).text;
        if (!text.empty() && !text.ends_with('\n')) text += '\n';
        text += dropped->text;
        view.selection = {id};
    } else {
        const std::string& path = dropped->second;
        const bool note = is_note_path(path), picture = is_image_path(path);
        add_file_card(view, path, at.x, at.y, note ? 400.0f : picture ? 360.0f : 320.0f,
                      note ? 400.0f : picture ? 270.0f : 100.0f);
    }
}

void evict_editors(BoardView& view, double now) {
    evict_note_texts(view.note_texts, now);
    for (auto it = view.card_editors.begin(); it != view.card_editors.end();) {
        if (now - it->second.last_used >= 10.0 && view.editing_card != it->first) it = view.card_editors.erase(it);
        else ++it;
    }
    // Over size: the newest editors stay, all of those sharing the oldest kept stamp too.
    if (std::optional<double> keep = card_editor_keep_threshold(card_editor_stamps(view.card_editors)))
        std::erase_if(view.card_editors, [&](const auto& entry) { return entry.second.last_used < *keep; });
}

// --- The frame's steps, in order ---

void find_plugin_cards(BoardView& view, const BoardParams& params) {
    view.plugin_cards.clear();
    if (params.is_plugin_card) view.plugin_cards = text_card_ids_where<BoardNode>(view.board.nodes, params.is_plugin_card);
}

void first_fit(BoardView& view, const ImRect& rect) {
    view.view_rect = rect;
    if (!view.fitted) {
        view.fitted = true;
        fit_all(view);
    }
}

Response board_area(BoardView& view, const ImRect& rect) {
    ImGui::SetNextItemAllowOverlap();
    const Response area = interact(rect, view.area_id, Sense::click_and_drag());
    gui().register_focusable(view.area_id);
    return area;
}

bool pointer_over_editor(const BoardView& view, const ImRect& rect, const BoardInput& in) {
    const BoardNode* edited = view.editing_card ? view_card(view, *view.editing_card) : nullptr;
    return edited && card_screen_rect(view, rect, *edited).Contains(in.pointer);
}

// The board point under the pointer; the wheel pans, or zooms about the pointer.
void follow_pointer_and_wheel(BoardView& view, const ImRect& rect, const BoardParams& params, const BoardInput& in,
                              bool over_editor) {
    if (in.over) view.pointer_world = board_to_world(view, rect, in.pointer);
    if (!in.over || over_editor || (in.scroll.x == 0 && in.scroll.y == 0)) return;
    const bool command = in.mods.command || in.mods.ctrl;
    if (params.scroll_zooms == command) {
        view.centre.x -= in.scroll.x / view.zoom;
        view.centre.y -= in.scroll.y / view.zoom;
    } else {
        const float factor = std::clamp(1.0f + in.scroll.y * 0.004f, 0.5f, 2.0f);
        zoom_about(view, rect, in.pointer, view.zoom * factor);
    }
}

// A held button keeps the hover of its press: a drag starts from what was under it.
BoardHit hover_under_pointer(BoardView& view, const ImRect& rect, const Response& area, const BoardInput& in) {
    BoardHit hover;
    const bool held = in.primary_down && !area.pressed;
    if (view.drag || held) return hover;
    view.hovered_card.reset();
    if (in.over) {
        hover = board_hit_test(view, rect, in.pointer);
        if (hover.kind <= BoardHitKind::Card) view.hovered_card = hover.id;
    }
    return hover;
}

// A click or drag on the board ends editing in place.
void end_editing_on_press(BoardView& view, const Response& area, const BoardInput& in, bool over_editor) {
    if (!((area.clicked && in.primary_released) || area.secondary_clicked || area.drag_started)) return;
    if (!(over_editor && !area.drag_started)) view.editing_card.reset();
    commit_label_edit(view);
}

void take_drags(BoardView& view, const ImRect& rect, const Response& area, const BoardInput& in) {
    if (area.drag_started) start_drag(view, rect, in, in.primary_pressed_at);
    if (area.dragged && !area.drag_started) continue_drag(view, rect, in);
    if (area.drag_stopped) stop_drag(view, rect);
}

// A pointer released without a drag (not Enter or Space on the focused area), double clicks
// and secondary clicks.
void take_clicks(BoardView& view, const ImRect& rect, const BoardParams& params, const Response& area,
                 const BoardInput& in, bool over_editor, BoardResponse& response) {
    const bool clicked = area.clicked && !area.drag_stopped && in.primary_released;
    if (clicked && !area.double_clicked && !over_editor) {
        if (view.tool == BoardTool::Text || view.tool == BoardTool::Group) {
            const BoardTool tool = view.tool;
            view.tool = BoardTool::Select;
            const Point p = board_to_world(view, rect, in.pointer);
            place_drawn_card(view, tool, p, p);
        } else {
            const BoardHit hit = board_hit_test(view, rect, in.pointer);
            if (hit.kind != BoardHitKind::Nothing) select_only_or_toggle(view, hit.id, in.mods);
            else if (!in.mods.shift) view.selection.clear();
        }
        gui().request_focus(view.area_id);
    }
    if (area.double_clicked && in.over && !over_editor) double_click(view, rect, params, in.pointer, response);
    if (area.secondary_clicked && in.over) secondary_click(view, rect, in.pointer, response);
}

void drop_stale_ids(BoardView& view) {
    prune_selection(view);
    if (view.editing_card) {
        const BoardNode* card = view_card(view, *view.editing_card);
        if (!card || !is_text(*card)) view.editing_card.reset();
    }
}

Paint board_paint(const BoardView& view, const ImRect& rect, const BoardParams& params) {
    const Theme& theme = *params.editor.theme;
    static const FontFace face = default_ui_face();
    return Paint{ImGui::GetWindowDrawList(),
                 theme,
                 KitContext{theme, face},
                 rect,
                 card_text_size(params.font_size, view.zoom),
                 std::round(std::clamp(view.zoom * 10.0f, 2.0f, 12.0f)),
                 std::clamp(view.zoom * 2.0f, 1.2f, 3.5f)};
}

// The board within its rectangle: grid, groups, arrows, cards, the plugins' cards, the
// editors in place and the marks.
void paint_board(BoardView& view, const BoardParams& params, const Paint& p, const BoardInput& in,
                 BoardResponse& response) {
    p.dl->PushClipRect(p.rect.Min, p.rect.Max, true);
    if (p.theme.bg.a == 255) fill(p.dl, p.rect, 0.0f, p.theme.bg);
    paint_grid(view, p);
    paint_groups(view, p);
    paint_arrows(view, p);
    paint_cards(view, params, p);
    paint_plugin_cards(view, params, p, in);
    text_card_editor(view, params, p, response);
    label_editor(view, p);
    paint_marks(view, p, in.pointer);
    p.dl->PopClipRect();
}

void board_cursor(const BoardView& view, const BoardHit& hover, const BoardInput& in, const std::vector<ImRect>& bars,
                  bool over_editor) {
    const bool over_bars = std::any_of(bars.begin(), bars.end(), [&](const ImRect& r) { return r.Contains(in.pointer); });
    if (in.over && !over_bars && !over_editor) set_cursor(view, hover, in);
}

}  // namespace

float card_text_size(float font_size, float zoom) {
    const float q = zoom < 1.0f ? std::round(zoom * 10.0f) / 10.0f : std::round(zoom * 4.0f) / 4.0f;
    return font_size * q;
}

std::optional<Color32> resolve_board_color(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    static constexpr const char* presets[] = {"red", "orange", "yellow", "green", "teal", "purple"};
    if (value->size() == 1 && (*value)[0] >= '1' && (*value)[0] <= '6') {
        return color_from_name_or_hex(presets[(*value)[0] - '1']);
    }
    return color_from_name_or_hex(*value);
}

std::string file_card_caption(std::string_view file) {
    std::string_view name = file.substr(file.rfind('/') == std::string_view::npos ? 0 : file.rfind('/') + 1);
    if (name.ends_with(".md")) name.remove_suffix(3);
    return std::string(name);
}

NoteEditor& card_editor(BoardView& view, const std::string& card, std::uint64_t hash, std::string_view text,
                        double now) {
    CardEditor& entry = view.card_editors[card];
    if (!entry.editor || entry.text_hash != hash) {
        entry.card = card;
        const std::uint64_t id = id_with(id_with(view.area_id, "card"), card);
        entry.editor = std::make_unique<NoteEditor>(new_note_editor(Document(std::string(text)), id));
        entry.text_hash = hash;
        entry.seen_version = entry.editor->doc.change_counter();
    }
    entry.last_used = now;
    return *entry.editor;
}

void insert_into_edited_card(BoardView& view, std::string_view text) {
    if (!view.editing_card) return;
    auto it = view.card_editors.find(*view.editing_card);
    if (it == view.card_editors.end() || !it->second.editor) return;
    it->second.editor->doc.insert_block(text);
}

bool board_text_focused(const BoardView& view) {
    if (!view.editing_card) return false;
    auto it = view.card_editors.find(*view.editing_card);
    if (it == view.card_editors.end() || !it->second.editor) return false;
    const GuiContext* g = gui_if_any();
    return g && g->has_focus(editor_ids(it->second.editor->widget_id).text);
}

bool board_focused(const BoardView& view) {
    const GuiContext* g = gui_if_any();
    return g && g->has_focus(view.area_id);
}

BoardResponse board_ui(BoardView& view, const ImRect& rect, const BoardParams& params) {
    BoardResponse response;
    find_plugin_cards(view, params);
    first_fit(view, rect);
    const Response area = board_area(view, rect);
    const BoardInput in = read_board_input(rect, area);
    const bool over_editor = pointer_over_editor(view, rect, in);
    follow_pointer_and_wheel(view, rect, params, in, over_editor);
    const BoardHit hover = hover_under_pointer(view, rect, area, in);
    end_editing_on_press(view, area, in, over_editor);
    take_drags(view, rect, area, in);
    take_clicks(view, rect, params, area, in, over_editor, response);
    clipboard(view);
    drop_stale_ids(view);
    const Paint p = board_paint(view, rect, params);
    paint_board(view, params, p, in, response);
    const std::vector<ImRect> bars = board_bars(view, params, p);
    drop_vault_item(view, p, in, response);
    board_cursor(view, hover, in, bars, over_editor);
    evict_editors(view, gui().time());
    response.tray_click = std::exchange(view.tray_click, std::nullopt);
    return response;
}

}  // namespace tavrik
