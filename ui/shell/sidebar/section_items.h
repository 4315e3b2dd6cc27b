#pragma once
// The rows of an item section (Favourites, a plugin's section), recursively for expanded
// groups: clicks, menus, the favourite star, the start of a drag, and the drop position while
// something is dragged over an item.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

void show_section_items(const commands::PluginSection& section, std::span<const commands::SectionItem> items,
                        int depth, bool inside_dragged, SidebarState& state, const SidebarContext& ctx,
                        std::vector<SidebarAction>& actions);

// Where a drop over a row lands, from the pointer's fraction f of the row's height (0 at its
// top); none when neither beside nor into is possible.
std::optional<ItemDropPosition> choose_item_drop(float f, bool expanded_group, bool beside, bool into);

// Whether the item may be dragged in its section.
bool item_draggable(const commands::SectionItem& item, const commands::PluginSection& section);

std::string group_key(std::string_view section_id, std::string_view item_key);

}  // namespace tavrik
