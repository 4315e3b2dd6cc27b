#pragma once
// The sidebar panel at the window's left edge: background, header buttons, the vault entry
// with its popover, the scrolled sections (or the empty-vault state), the tree's keys and the
// resize handle on its right edge.

#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// Draws the panel for this frame and appends what the user asked for.
void sidebar_panel(const ImRect& rect, SidebarState& state, const SidebarContext& ctx,
                   std::vector<SidebarAction>& actions);

// The resize handle; true on the frame a resize drag ends.
bool sidebar_resize_edge(const ImRect& rect, SidebarState& state, const Theme& theme);

// The tree's keys for this frame (Delete, Backspace, Enter, Escape), once the focus is known.
void sidebar_tree_keys(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

// The panel's fill: the theme's sidebar colour at the see-through opacity, if one is set.
Color32 sidebar_fill(const Theme& theme, const float* opacity);

}  // namespace tavrik
