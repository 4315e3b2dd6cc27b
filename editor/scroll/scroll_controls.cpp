#include "editor/scroll/scroll_controls.h"

#include <algorithm>

#include "editor/layout/layout_note.h"
#include "editor/model/note_editor.h"
#include "editor/view/scroll_anchor.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

struct ScrollLimitKey {
    std::uint64_t version = 0;
    float width = 0.0f;
    float zoom = 0.0f;
    float viewport = 0.0f;
    bool focused = false;
    bool live_preview = false;
    std::uint8_t show_front_matter = 2;  // 2: never computed
    std::uint64_t options = 0, highlight = 0, diagrams = 0;
    std::uint64_t caret_line = 0;
    friend bool operator==(const ScrollLimitKey&, const ScrollLimitKey&) = default;
};

struct ScrollLimitCache {
    ScrollLimitKey key;
    ScrollLimit stop;
    double computed_at = 0.0;
};

struct MinimapMemory {
    MinimapTable table;
    MinimapView view;
    bool view_valid = false;
};

ScrollLimitKey key_of(const ScrollControls& c) {
    const NoteEditor& e = c.editor;
    ScrollLimitKey k;
    k.version = e.doc.change_counter();
    k.width = c.layout.available_width;
    k.zoom = c.layout.zoom;
    k.viewport = e.viewport_height;
    k.focused = e.focused;
    k.live_preview = e.live_preview;
    k.show_front_matter = e.properties_as_text ? 1 : 0;
    k.options = e.options_generation;
    k.highlight = e.highlight_generation;
    k.diagrams = e.diagram_generation;
    k.caret_line = e.doc.rope().char_to_line(e.doc.primary_selection().head).value;
    return k;
}

MinimapMemory& minimap_memory(const ScrollControls& c) {
    return gui().memory().get_or_insert<MinimapMemory>(c.minimap_id);
}

float track_top(const ScrollControls& c) { return c.rect.Min.y; }
float track_height(const ScrollControls& c) { return c.rect.GetHeight(); }

void refresh_table(const ScrollControls& c, MinimapMemory& m) {
    NoteEditor& e = c.editor;
    const std::size_t lines = e.doc.rope().len_lines();
    if (minimap_table_stale(m.table, lines, e.doc.change_counter(), minimap_picture_generation(c.pictures)))
        m.table = build_minimap_table(e.doc.rope(), e.parsed_lines ? *e.parsed_lines : ParsedLines{},
                                      c.pictures, c.font_size, c.line_width, e.doc.change_counter());
}

}  // namespace

ScrollLimit cached_scroll_limit(const ScrollControls& c) {
    ScrollLimitCache& cache = gui().memory().get_or_insert<ScrollLimitCache>(c.scrollbar_id);
    const ScrollLimitKey key = key_of(c);
    if (cache.key != key || c.now - cache.computed_at >= 1.0 || c.now < cache.computed_at) {
        cache.key = key;
        cache.stop = scroll_limit(c.editor, c.layout);
        cache.computed_at = c.now;
    }
    return cache.stop;
}

Thumb scrollbar_thumb(const ScrollControls& c, bool last_line_visible) {
    const NoteEditor& e = c.editor;
    ThumbInput in;
    in.line_count = e.doc.rope().len_lines();
    in.stop = cached_scroll_limit(c);
    in.scroll_line = e.scroll_line;
    in.scroll_offset = e.scroll_offset;
    in.top_block_height = shown_line_height(e, c.layout, e.scroll_line);
    in.last_line_visible = last_line_visible;
    return scrollbar_thumb_on(in, track_top(c), track_height(c));
}

void scroll_controls_input(const ScrollControls& c) {
    NoteEditor& e = c.editor;
    GuiContext& g = gui();
    const float T = track_top(c), H = track_height(c);
    const std::size_t lines = e.doc.rope().len_lines();

    // The thumb.
    const bool dragging_bar = (c.scrollbar.dragged || c.scrollbar.drag_started) && c.pointer;
    if (dragging_bar) {
        const Thumb thumb = scrollbar_thumb(c, false);
        if (!e.scrollbar_drag.active) e.scrollbar_drag = {true, thumb_grab(thumb, c.pointer->y)};
        const ScrollTop top = thumb_drag_top(c.pointer->y, e.scrollbar_drag.grab, T, H, thumb.length,
                                             cached_scroll_limit(c), lines - 1,
                                             [&](LineIdx l) { return shown_line_height(e, c.layout, l); });
        e.scroll_line = top.line;
        e.scroll_offset = top.offset;
        scroll_by(e, c.layout, 0.0f);
        e.last_scroll = c.now;
    } else {
        e.scrollbar_drag.active = false;
    }

    // The minimap.
    const bool on_map = c.minimap && c.pointer &&
                        (c.minimap->clicked || c.minimap->pressed || c.minimap->dragged || c.minimap->drag_started);
    MinimapMemory& m = minimap_memory(c);
    if (on_map && m.view_valid && m.table.line_count() == lines) {
        if (!e.minimap_drag.active) e.minimap_drag = {true, minimap_grab(m.view, T, c.pointer->y)};
        if (auto target = minimap_drag_target(m.table, m.view, T, H, c.pointer->y, e.minimap_drag.grab)) {
            e.scroll_line = note_layout::first_visible_line(e, LineIdx(target->line));
            e.scroll_offset = 0.0f;
            scroll_by(e, c.layout, target->within * shown_line_height(e, c.layout, e.scroll_line));
            e.last_scroll = c.now;
        }
    } else if (!on_map) {
        e.minimap_drag.active = false;
    }

    // Visibility.
    const MinimapShow show = minimap_show(c.minimap_setting, c.minimap && c.minimap->hovered, c.scrollbar.hovered,
                                          e.scrollbar_drag.active, c.now, e.last_scroll);
    const float opacity = c.minimap_setting ? g.animate_bool(c.minimap_shown_id, show.want, minimap_fade_time) : 0.0f;
    g.memory().insert<float>(c.minimap_shown_id, opacity);
    if (show.repaint_after) g.request_repaint_after(*show.repaint_after);
}

void scroll_controls_paint(const ScrollControls& c, const std::vector<note_layout::PlacedLine>& rows,
                           ImDrawList* painter) {
    NoteEditor& e = c.editor;
    if (!c.layout.theme || !painter) return;
    const Theme& theme = *c.layout.theme;
    const std::size_t lines = e.doc.rope().len_lines();
    const float T = track_top(c), B = c.rect.Max.y, H = track_height(c);
    painter->PushClipRect(c.rect.Min, c.rect.Max, true);

    const float* shown = gui().memory().get<float>(c.minimap_shown_id);
    const float opacity = shown ? *shown : 0.0f;
    MinimapMemory& m = minimap_memory(c);
    if (c.minimap_setting && opacity > 0.0f) {
        refresh_table(c, m);
        m.view_valid = !rows.empty();
        if (m.view_valid) {
            const auto& first = rows.front();
            const auto& last = rows.back();
            const float first_h = std::max(note_layout::line_layout_height(first.layout).full, 1.0f);
            const float last_h = std::max(note_layout::line_layout_height(last.layout).full, 1.0f);
            VisibleSpan span{first.line, (T - first.y) / first_h, last.line, (B - last.y) / last_h};
            m.view = minimap_view(m.table, span, H);
        }
        paint_minimap(painter, c.rect, m.table, m.view, m.view_valid, e.doc.rope(),
                      e.parsed_lines ? *e.parsed_lines : ParsedLines{}, theme, opacity);
    } else {
        m.view_valid = false;
    }

    const bool last_visible = !rows.empty() && rows.back().line + 1 >= lines;
    const Thumb thumb = scrollbar_thumb(c, last_visible);
    paint_thumb(painter, thumb, c.rect.Max.x, c.scrollbar.hovered || e.scrollbar_drag.active, theme);
    painter->PopClipRect();
}

}  // namespace tavrik
