#pragma once
// A tab dragged from a tab strip and dropped on a pane: the pane's edges split the pane's group
// with the tab in a new group on that side, its middle moves the tab into the group.

#include <cstdint>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct App;

// The split directions' numbers: left 0, right 1, top 2, bottom 3; then the middle.
enum class DropZone : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Middle = 4 };

// The left and right fifths (and a bit) win over the top and bottom ones.
DropZone drop_zone(const ImRect& pane, ImVec2 pointer);
// The half of the pane on an edge's side, or the whole pane; inset 6 points.
ImRect drop_hint_rect(const ImRect& pane, DropZone zone);

inline constexpr const char* kSplitRefused = "A split needs a note on each side: open another one first";

// Splits or moves as the zone says and shows the tab; a refused split says so on the status line
// and leaves the tab where it was.
void drop_tab_on_group(App& app, TabId tab, GroupId group, DropZone zone, double now);

}  // namespace tavrik
