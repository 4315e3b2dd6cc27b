#pragma once
// The Notes section's file tree: the recursive walk that turns the vault tree into rows, with
// selection, rename, the favourite star, the start of a drag and the drop target under the
// pointer. Rows record what the user asked for as SidebarActions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// The id of the tree's keyboard handling; rows move the focus there when clicked.
Id sidebar_tree_keys_id();

// Draws the rows of `items` and, recursively, of their expanded folders.
void show_tree_rows(const std::vector<VaultTreeNode>& items, int depth,
                    const NodePath* leave_out, bool parent_faded, SidebarState& state,
                    const SidebarContext& ctx, std::vector<SidebarAction>& actions);

// The paths of the rows in display order, by the walk's rules.
std::vector<std::string> visible_tree_paths(const std::vector<VaultTreeNode>& items,
                                            const NodePath* leave_out,
                                            const SidebarState& state, const SidebarContext& ctx);

// The multi-selection sorted by position among the rows; paths without a row go last.
std::vector<std::string> selection_in_view_order(const SidebarState& state, const SidebarContext& ctx);

// Sets the drop block while the drop folder is this path.
void record_drop_block(SidebarState& state, std::string_view path, float top, float bottom);

// The selection after a click with these modifiers, given the rows in view order.
struct ClickSelection {
    bool shift = false;
    bool command = false;
};
void select_on_click(SidebarState& state, const std::string& path, ClickSelection mods,
                     const std::vector<std::string>& rows);

}  // namespace tavrik
