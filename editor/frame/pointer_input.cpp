// Stages 11, 12, 15 and 20: the wheel, presses, clicks and drags, tidying empty style-tag pairs a
// caret leaves, and the pointer's shape.

#include <algorithm>
#include <cmath>

#include "core/document/edit_text.h"
#include "editor/caret/caret_moves.h"
#include "editor/caret/hidden_tags.h"
#include "core/document/links.h"
#include "core/markdown/style_tags.h"
#include "editor/frame/frame_stages.h"
#include "editor/frame/link_lookup.h"
#include "editor/input/editor_commands.h"
#include "editor/input/table_hooks.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/table_handles.h"
#include "editor/queries/text_utils.h"
#include "editor/view/char_at_point.h"
#include "editor/view/pointer_targets.h"
#include "editor/view/scroll_anchor.h"
#include "shared/utf8.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

constexpr double double_click_time = 0.4;
constexpr float double_click_distance = 5.0f;

bool is_code_kind(const NoteEditor& e, LineIdx line) {
    const auto& lines = *e.parsed_lines;
    if (line.value >= lines.size()) return false;
    const LineKind k = lines[line.value].kind;
    return k == LineKind::Fence || k == LineKind::Code || k == LineKind::FrontMatterLine;
}

PointerPoint point_of(ImVec2 p) { return {p.x, p.y}; }

// A point on the properties summary, or above it, stands for the start of the body: the
// block's own text is not on screen.
CharIdx below_summary(const NoteEditor& e, CharIdx at) {
    const std::optional<CharIdx> body = note_layout::body_below_summary(e);
    return body && at < *body ? *body : at;
}

note_layout::TextColumn text_column(const EditorFrame& f) { return {f.column.left, f.column.width}; }

// The wide table whose row lies under y, as (its first line, its overflow).
std::optional<std::pair<LineIdx, float>> wide_table_under(const EditorFrame& f, float y) {
    for (const auto& row : f.rows) {
        const auto& m = row.layout.marker;
        if (m.kind != note_layout::MarkerKind::TableRow || !m.column_x) continue;
        if (y < row.y || y >= row.y + note_layout::line_layout_height(row.layout).full) continue;
        const float overflow = m.column_x->back() + m.column_inset - f.column.width;
        if (overflow <= 0.0f) return std::nullopt;
        for (const TableRange& t : f.editor.lists.table_ranges)
            if (t.first.value <= row.line && row.line < t.end.value) return std::make_pair(t.first, overflow);
    }
    return std::nullopt;
}

}  // namespace

std::pair<CharIdx, CharIdx> line_span(const Rope& rope, LineIdx line) {
    const CharIdx start = rope.line_to_char(line);
    const CharIdx next = line.value + 1 < rope.len_lines() ? rope.line_to_char(LineIdx(line.value + 1))
                                                           : CharIdx(rope.len_chars());
    return {start, next};
}

bool column_group_at(const std::vector<note_layout::PlacedLine>& rows, float y) {
    return std::any_of(rows.begin(), rows.end(), [&](const note_layout::PlacedLine& p) {
        return p.layout.columns && y >= p.y && y < p.y + note_layout::line_layout_height(p.layout).full;
    });
}

namespace {

// The visible rows laid out again after the scroll position or the text moved.
void refresh_rows(EditorFrame& f) { visible_rows(f); }

}  // namespace

void scroll_input_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    const InputSnapshot& in = f.input;
    float dx = in.scroll.x * f.params.scroll_speed;
    float dy = in.scroll.y * f.params.scroll_speed;
    if (dx == 0.0f && dy == 0.0f) return;
    const bool over = f.text_area.hovered || f.scrollbar.hovered || (f.minimap && f.minimap->hovered);

    // A wide table under the pointer scrolls sideways.
    if (f.text_area.hovered && in.pointer) {
        refresh_rows(f);
        float amount = dx;
        if (amount == 0.0f && dy != 0.0f) {
            bool on_bar = false;
            const auto bars = note_layout::table_scrollbars(table_context(e), e.table_scroll,
                                                            f.rows, text_column(f));
            for (const auto& b : bars)
                on_bar |= in.pointer->x >= b.track.left && in.pointer->x <= b.track.right &&
                          in.pointer->y >= b.track.top - 5.0f && in.pointer->y <= b.track.bottom + 5.0f;
            if (in.modifiers.shift || on_bar) amount = dy;
        }
        if (amount != 0.0f) {
            if (auto wide = wide_table_under(f, in.pointer->y)) {
                float& off = e.table_scroll[wide->first];
                off = std::clamp(off - amount, 0.0f, wide->second);
                if (!(dx != 0.0f && dy != 0.0f)) return;
            }
        }
    }
    if (dy != 0.0f && over && (!f.params.compact || e.focused)) {
        scroll_by(e, f.layout_ctx(), -dy);
        e.last_scroll = in.time;
    }
}

void pointer_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    const InputSnapshot& in = f.input;
    GuiContext& g = gui();
    const Rope& rope = e.doc.rope();
    const float L = f.column.left;

    // A read-only note only follows links.
    if (!f.writable) {
        if (!f.params.compact && f.text_area.clicked && in.pointer) {
            refresh_rows(f);
            const CharIdx at = char_at_point(e, f.rows, L, in.pointer->x, in.pointer->y);
            if (auto link = link_at_position(e, at)) f.response.link = *link;
        }
        return;
    }

    if (in.primary_pressed && f.text_area.hovered && in.pointer) {
        g.request_focus(f.ids.text);
        PointerTrack& t = e.pointer;
        const ImVec2 p = *in.pointer;
        const float dist = std::hypot(p.x - t.press_x, p.y - t.press_y);
        const std::uint8_t count =
            (in.time - t.press_time < double_click_time && dist < double_click_distance)
                ? static_cast<std::uint8_t>(t.click_count % 3 + 1)
                : 1;
        t.press_time = in.time;
        t.press_x = p.x;
        t.press_y = p.y;
        t.click_count = count;
        t.moved = false;
        refresh_rows(f);
        const CharIdx at = below_summary(e, char_at_point(e, f.rows, L, p.x, p.y));
        const Modifiers& mods = in.modifiers;
        bool handled = false;

        // The properties summary row.
        if (mods.none() && !f.params.compact && e.front_matter_lines > 0 && !e.properties_as_text &&
            !f.rows.empty() && f.rows.front().line == 0 && properties_row_clickable(e)) {
            const auto& first = f.rows.front();
            if (p.y >= first.y && p.y < first.y + note_layout::line_layout_height(first.layout).full) {
                if (count == 1) f.response.open_properties = true;
                else e.doc.set_selection(Selection::caret(rope.line_to_char(LineIdx(1))));
                handled = true;
            }
        }

        // Table scrollbars and handles.
        if (!handled) {
            TableContext tc = table_context(e);
            for (const auto& b : note_layout::table_scrollbars(tc, e.table_scroll, f.rows, text_column(f))) {
                if (p.x < b.track.left || p.x > b.track.right || p.y < b.track.top - 5.0f ||
                    p.y > b.track.bottom + 5.0f)
                    continue;
                float grab;
                if (p.x >= b.thumb.left && p.x <= b.thumb.right) {
                    grab = p.x - b.thumb.left;
                } else {
                    grab = (b.thumb.right - b.thumb.left) * 0.5f;
                    note_layout::drag_table_scrollbar(tc, e.table_scroll, f.rows, b.table_line, grab,
                                                      p.x, text_column(f));
                }
                e.drag_mode = DragMode::TableScroll;
                t.anchor_start = CharIdx(b.table_line);
                t.grab = grab;
                handled = true;
                break;
            }
        }
        if (!handled) {
            TableContext tc = table_context(e);
            const auto handles = note_layout::table_handles(tc, e.focused, f.rows,
                                                            note_layout::PointerPos{p.x, p.y}, text_column(f));
            for (const auto& h : handles) {
                if (p.x < h.rect.left - 2.0f || p.x > h.rect.right + 2.0f || p.y < h.rect.top - 2.0f ||
                    p.y > h.rect.bottom + 2.0f)
                    continue;
                using K = note_layout::TableHandleKind;
                if (h.kind == K::AddRowBar || h.kind == K::AddColumnBar) {
                    TableEditRequest r{LineIdx(h.table_line), h.row, h.column,
                                       static_cast<std::uint8_t>(h.kind == K::AddRowBar ? 1 : 8), 0};
                    apply_table_command(e, r);
                } else if (auto located = table_at_line(tc, LineIdx(h.table_line))) {
                    const Table& table = located->table;
                    TableMenuRequest menu;
                    menu.x = p.x;
                    menu.y = p.y;
                    menu.table_line = located->first_line;
                    menu.row = h.row;
                    menu.column = h.column;
                    menu.row_count = table.rows.size();
                    menu.column_count = table.alignments.size();
                    if (h.column < table.alignments.size()) menu.alignment = table.alignments[h.column];
                    menu.column_handle = h.kind == K::ColumnGrip;
                    f.response.table_menu = menu;
                }
                handled = true;
                break;
            }
        }

        // Clickable items of the text.
        if (!handled) handled = click_text_item(f, point_of(p));

        if (!handled) {
            bool done = false;
            if (mods.command && count == 1) {
                if (auto target = footnote_jump(e, at)) {
                    e.doc.set_selection(Selection::caret(*target));
                    e.reveal_request = true;
                    done = true;
                } else if (auto link = link_at_position(e, at)) {
                    f.response.link = *link;
                    done = true;
                }
            }
            if (!done && column_group_at(f.rows, p.y)) e.reveal_request = true;
            if (!done) {
                if (count == 1 && mods.alt) {
                    e.doc.add_selection(Selection::caret(at));
                    e.drag_mode = DragMode::Chars;
                    t.anchor_start = t.anchor_end = at;
                } else if (count == 1 && mods.shift) {
                    const CharIdx anchor = e.doc.primary_selection().anchor;
                    e.doc.set_selection(Selection{anchor, at, std::nullopt});
                    e.drag_mode = DragMode::Chars;
                    t.anchor_start = t.anchor_end = anchor;
                } else if (count == 1) {
                    e.doc.set_selection(Selection::caret(at));
                    e.drag_mode = DragMode::Chars;
                    t.anchor_start = t.anchor_end = at;
                } else if (count == 2) {
                    const auto [ws, we] = word_range_at(rope, at);
                    e.doc.set_selection(Selection{ws, we, std::nullopt});
                    e.drag_mode = DragMode::Words;
                    t.anchor_start = ws;
                    t.anchor_end = we;
                } else {
                    const auto [ls, le] = line_span(rope, rope.char_to_line(at));
                    e.doc.set_selection(Selection{ls, le, std::nullopt});
                    e.drag_mode = DragMode::Lines;
                    t.anchor_start = ls;
                    t.anchor_end = le;
                }
            }
        }
        e.doc.seal_newest_step();
        e.last_caret_move = in.time;
    } else if (f.text_area.secondary_clicked && in.pointer) {
        refresh_rows(f);
        const CharIdx q = below_summary(e, char_at_point(e, f.rows, L, in.pointer->x, in.pointer->y));
        e.saved_selections = std::make_pair(e.doc.selections(), e.doc.primary());
        const bool inside = std::any_of(e.doc.selections().begin(), e.doc.selections().end(),
                                        [&](const Selection& s) { return s.start() <= q && q < s.end(); });
        if (!inside) e.doc.set_selection(Selection::caret(q));
        g.request_focus(f.ids.text);
        f.response.context_menu = ContextMenuRequest{true, in.pointer->x, in.pointer->y};
        const LineIdx line = rope.char_to_line(q);
        if (auto it = e.misspelling_map.find(line); it != e.misspelling_map.end()) {
            for (const auto& [s, en] : it->second) {
                if (s <= q && q <= en) {
                    f.response.context_word = ContextWord{s, en, rope.slice(s, en)};
                    break;
                }
            }
        }
    }

    // Dragging.
    if (in.primary_down && in.pointer && e.drag_mode != DragMode::None) {
        PointerTrack& t = e.pointer;
        const ImVec2 p = *in.pointer;
        if (!t.moved && std::hypot(p.x - t.press_x, p.y - t.press_y) > ImGui::GetIO().MouseDragThreshold)
            t.moved = true;
        if (e.drag_mode == DragMode::TableScroll) {
            refresh_rows(f);
            TableContext tc = table_context(e);
            note_layout::drag_table_scrollbar(tc, e.table_scroll, f.rows, t.anchor_start.value, t.grab, p.x,
                                              text_column(f));
            e.last_caret_move = in.time;
        } else if (!in.primary_pressed) {
            if (t.moved) {
                float amount = 0.0f;
                if (p.y < f.rect.Min.y) amount = (p.y - f.rect.Min.y) * 0.3f;
                else if (p.y > f.rect.Max.y) amount = (p.y - f.rect.Max.y) * 0.3f;
                if (amount != 0.0f) {
                    scroll_by(e, f.layout_ctx(), amount);
                    g.request_repaint();
                }
            }
            refresh_rows(f);
            const CharIdx q = below_summary(e, char_at_point(e, f.rows, L, p.x, p.y));
            float side = 0.0f;
            if (p.x < L) side = p.x - L;
            else if (p.x > L + f.column.width) side = p.x - L - f.column.width;
            if (side != 0.0f) {
                if (auto wide = wide_table_under(f, p.y)) {
                    float& off = e.table_scroll[wide->first];
                    off = std::clamp(off + side * 0.3f, 0.0f, wide->second);
                    g.request_repaint();
                }
            }
            const CharIdx a1 = t.anchor_start, a2 = t.anchor_end;
            Selection s;
            if (e.drag_mode == DragMode::Chars) {
                s = Selection{a1, q, std::nullopt};
            } else if (e.drag_mode == DragMode::Words) {
                const auto [ws, we] = word_range_at(rope, q);
                s = q >= a1 ? Selection{a1, std::max(we, a2), std::nullopt} : Selection{a2, ws, std::nullopt};
            } else {
                const auto [ls, next] = line_span(rope, rope.char_to_line(q));
                s = ls >= a1 ? Selection{a1, std::max(next, a2), std::nullopt} : Selection{a2, ls, std::nullopt};
            }
            e.doc.set_primary_selection(s);
            e.doc.merge_selections();
            e.last_caret_move = in.time;
        }
    }
    if (!in.primary_down) e.drag_mode = DragMode::None;
}

void leave_line_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    if (!e.live_preview || e.doc.change_counter() != f.start_version) return;
    const auto& now = e.doc.selections();
    const bool same = now.size() == f.start_selections.size() &&
                      std::equal(now.begin(), now.end(), f.start_selections.begin(),
                                 [](const Selection& a, const Selection& b) { return a.same_range(b); });
    if (same) return;
    const Rope& rope = e.doc.rope();
    std::vector<std::pair<CharIdx, CharIdx>> ranges;
    for (const Selection& old : f.start_selections) {
        if (!old.is_empty()) continue;
        const CharIdx p = old.head;
        const bool covered = std::any_of(now.begin(), now.end(),
                                         [&](const Selection& s) { return s.start() <= p && p <= s.end(); });
        if (covered) continue;
        const LineIdx line = rope.char_to_line(p);
        if (is_code_kind(e, line)) continue;
        const std::shared_ptr<const std::string> shared = shared_line_text(rope, line);
        const std::string& text = *shared;
        const CharIdx start = rope.line_to_char(line);
        const std::shared_ptr<const std::vector<StyleTagPair>> pairs = line_style_tags(shared);
        std::span<const StyleTagPair> rest(*pairs);
        while (std::optional<StyleTagPair> pair = empty_style_pair_at(rest, text, start, p)) {
            const std::vector<CharSpan> tags = document_hidden_tag_ranges(text, start, std::span(&*pair, 1));
            ranges.emplace_back(tags[0].first, tags[1].second);
        }
    }
    if (ranges.empty()) return;
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    e.doc.delete_ranges(ranges);
}

void cursor_stage(EditorFrame& f) {
    if (f.params.compact || !f.text_area.hovered) return;
    GuiContext& g = gui();
    NoteEditor& e = f.editor;
    const InputSnapshot& in = f.input;
    const float L = f.column.left;
    if (!f.writable) {
        CursorIcon icon = CursorIcon::Default;
        if (in.pointer && link_at_position(e, char_at_point(e, f.rows, L, in.pointer->x, in.pointer->y)))
            icon = CursorIcon::PointingHand;
        g.set_cursor(icon);
        return;
    }
    if (!in.pointer) {
        g.set_cursor(CursorIcon::Text);
        return;
    }
    g.set_cursor(cursor_for_point(f, point_of(*in.pointer)));
}

}  // namespace tavrik
