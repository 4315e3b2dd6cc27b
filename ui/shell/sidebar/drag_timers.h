#pragma once
// Drags beyond a single row: a closed folder (or group) held under the pointer opens after a
// pause, an item section takes drops on its rows or on itself, and the tree scrolls by itself
// near its top and bottom edges.

#include <optional>
#include <string_view>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

inline constexpr double drag_open_pause = 0.6;

// A drop highlight, painted behind its section.
struct DropHighlight {
    ImRect rect;
};
void paint_drop_highlight(ImDrawList* dl, const Theme& theme, const DropHighlight& h);

// Runs the folder timer for one candidate folder.
void folder_open_timer(std::string_view folder, std::string_view dragged, SidebarState& state);

// The drop handling of one item section, after its rows; `content_bottom` is where its rows end.
std::optional<DropHighlight> section_drop_zone(const ImRect& tree_area, const commands::PluginSection& section,
                                               SidebarState& state, const SidebarContext& ctx,
                                               std::vector<SidebarAction>& actions, float section_top,
                                               float content_bottom);

// Points to scroll this frame (positive: up) for a pointer at y in an area from top to bottom.
float autoscroll_step(float pointer_y, float top, float bottom, float frame_seconds);
// Scrolls the current scrolled region by the step.
void drag_autoscroll(const ImRect& tree_area, float pointer_y);

}  // namespace tavrik
