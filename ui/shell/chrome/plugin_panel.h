#pragma once
// The side panels plugins add, kept as the side panel's own records. Each has a toggle command
// "panel.toggle.<id>" that the caller registers after the panel.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/shell/chrome/side_panel.h"

namespace tavrik {

// "properties", "outline", "history" and "links" are the application's own panels.
bool is_builtin_panel_id(std::string_view id);

// Appends the panel, or puts it in the place of the one with its id, keeping that one's badge.
// Its toggle command becomes "panel.toggle.<id>". False, and nothing kept, for a built-in id.
bool register_panel(std::vector<PanelKind>& panels, PanelKind panel);
// Takes out every panel with the id; the application's own panels are never taken out.
void remove_side_panel(std::vector<PanelKind>& panels, std::string_view id);
// The badge shows the count when shown is set and the count is not zero; false for an unknown id.
bool set_panel_badge(std::vector<PanelKind>& panels, std::string_view id, bool shown, std::uint64_t count);

}  // namespace tavrik
