#pragma once
// The sidebar's scrolled column: Favourites, Notes, Tags and the sections plugins add, with
// the frame's drag bookkeeping and the Notes section's drops (reorder, move into a folder,
// move to the top of the vault).

#include <optional>
#include <vector>

#include "ui/shell/sidebar/drag_timers.h"
#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// Draws the column inside the tree's scrolled region.
void sidebar_sections(const ImRect& tree_area, SidebarState& state, const SidebarContext& ctx,
                      std::vector<SidebarAction>& actions);

// Refreshes the drag fields of the state at the start of a frame.
void refresh_sidebar_drag(const ImRect& tree_area, SidebarState& state, const SidebarContext& ctx);

// The Notes section's drop, after its rows; `content_bottom` is where its rows end.
std::optional<DropHighlight> handle_tree_drop(const ImRect& tree_area, SidebarState& state,
                                              const SidebarContext& ctx, std::vector<SidebarAction>& actions,
                                              float section_top, float content_bottom);

// The Tags section's chips, or only their cached height while they are out of view.
void tag_chip_area(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

}  // namespace tavrik
