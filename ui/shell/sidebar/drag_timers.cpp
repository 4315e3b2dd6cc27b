#include "ui/shell/sidebar/drag_timers.h"

#include <algorithm>

#include "core/vault/path_compare.h"
#include "ui/shell/sidebar/section_items.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

// Clock readings are sums of frame times: 10.6 - 10.0 falls a hair short of 0.6.
constexpr double clock_slack = 1e-9;

bool at_or_inside(std::string_view path, std::string_view folder) {
    return path_remainder(path, folder).has_value();
}

// The timer's elapsed time for this key, starting it when it ran for another key.
double elapsed(std::optional<DragTimer>& timer, std::string_view key, bool same) {
    const double now = gui().time();
    if (timer && same) return now - timer->start;
    timer = DragTimer{std::string(key), now};
    return 0.0;
}

}  // namespace

void paint_drop_highlight(ImDrawList* dl, const Theme& t, const DropHighlight& h) {
    fill(dl, h.rect, 6.0f, t.accent_soft);
    outline(dl, h.rect, 6.0f, 1.0f, t.accent.scaled(0.55f));
}

void folder_open_timer(std::string_view folder, std::string_view dragged, SidebarState& state) {
    if (at_or_inside(folder, dragged) || state.open_folders.contains(folder)) {
        state.folder_timer.reset();
        return;
    }
    const bool same = state.folder_timer && same_path(state.folder_timer->key, folder);
    const double e = elapsed(state.folder_timer, folder, same);
    if (e >= drag_open_pause - clock_slack) {
        state.folder_timer.reset();
        state.open_folders.insert(std::string(folder));
    } else {
        gui().request_repaint_after(drag_open_pause - e);
    }
}

std::optional<DropHighlight> section_drop_zone(const ImRect& area, const commands::PluginSection& section,
                                               SidebarState& state, const SidebarContext& ctx,
                                               std::vector<SidebarAction>& actions, float section_top,
                                               float content_bottom) {
    if (!state.dragged_section_item) return std::nullopt;
    const auto pointer = pointer_position();
    if (!pointer || !area.Contains(*pointer)) return std::nullopt;
    std::optional<ItemDropTarget> item = std::exchange(state.item_drop_target, std::nullopt);
    const ImRect column(ImGui::GetCurrentWindow()->WorkRect.Min.x, section_top,
                        ImGui::GetCurrentWindow()->WorkRect.Max.x, content_bottom);
    if (!item) {
        const bool over = pointer->x >= column.Min.x && pointer->x <= column.Max.x && !state.item_hover &&
                          pointer->y >= section_top && pointer->y <= content_bottom &&
                          commands::section_has_item(section, *state.dragged_section_item);
        if (!over) return std::nullopt;
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        clear_sidebar_drag_payload();
        state.group_timer.reset();
        actions.push_back(sidebar_action::DropOnSection{section.id, *state.dragged_section_item, item});
        return std::nullopt;
    }
    if (item && item->position == ItemDropPosition::Into && item->collapsed_group) {
        const std::string key = group_key(section.id, item->item);
        const bool same = state.group_timer && state.group_timer->key == key;
        const double e = elapsed(state.group_timer, key, same);
        if (e >= drag_open_pause - clock_slack) {
            state.group_timer.reset();
            state.expanded_groups.insert(key);
        } else {
            gui().request_repaint_after(drag_open_pause - e);
        }
    } else {
        state.group_timer.reset();
    }
    const Theme& t = *ctx.theme;
    if (item && item->line_shown) {
        ImDrawList* dl = region_painter();
        line(dl, {item->line_x + 3.0f, item->line_y}, {area.Max.x - 12.0f, item->line_y}, 2.0f, t.accent);
        ring(dl, {item->line_x, item->line_y}, 3.0f, 1.5f, t.accent);
        return std::nullopt;
    }
    float top = section_top, bottom = content_bottom;
    if (item) {
        if (!state.item_drop_block) return std::nullopt;
        top = state.item_drop_block->top;
        bottom = state.item_drop_block->bottom;
    }
    return DropHighlight{ImRect(column.Min.x + 4.0f, top, column.Max.x - 4.0f, bottom)};
}

float autoscroll_step(float y, float top, float bottom, float frame_seconds) {
    constexpr float band = 32.0f;
    float o = 0.0f;
    if (y < top + band)
        o = (top + band - y) / band;
    else if (y > bottom - band)
        o = (bottom - band - y) / band;
    o = std::clamp(o, -1.0f, 1.0f);
    return o * 700.0f * std::min(frame_seconds, 0.05f);
}

void drag_autoscroll(const ImRect& area, float pointer_y) {
    const float step = autoscroll_step(pointer_y, area.Min.y, area.Max.y, gui().delta_time());
    if (step == 0.0f) return;
    ImGui::SetScrollY(std::max(0.0f, ImGui::GetScrollY() - step));
    gui().request_repaint();
}

}  // namespace tavrik
