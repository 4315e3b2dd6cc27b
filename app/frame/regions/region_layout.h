#pragma once
// Where the window's regions go: the title bar across the top, the sidebar at the left, the
// status bar along the bottom, the side panel at the right, and the row of tab strips and the
// editor area between them; then each tab group's strip, formatting bar and content.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/process/tabs/tab_groups.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct App;

inline constexpr float kTitleBarHeight = 40.0f;
inline constexpr float kTabStripHeight = 34.0f;
inline constexpr float kFormattingBarHeight = 36.0f;
inline constexpr float kStatusHeight = 26.0f;

struct WindowRegions {
    ImRect title;
    std::optional<ImRect> sidebar;     // none while hidden
    std::optional<ImRect> side_panel;  // none while no panel is shown
    ImRect tab_row;                    // the strips of the groups along the editor area's top
    ImRect editor_area;
    ImRect status;
};

// Widths of 0 leave the sidebar or the side panel out. The sidebar and the side panel give way
// to the editor area on a narrow window, never below 0.
WindowRegions window_regions(ImVec2 screen, float sidebar_width, float side_panel_width);

struct GroupFrame {
    ImRect content;
    ImRect strip;
    ImRect bar;  // the formatting bar; empty height when the group has none
    GroupId group = 0;
    bool focused = false;
    bool list_open = false;
};

// One frame per group, in the order given. Groups touching the editor area's top (within a
// pixel) put their strip in `top_strip`'s row, the others get a strip of their own above their
// content; a group whose current tab is a note that can be edited gets a formatting bar when
// `formatting_bar` is set.
std::vector<GroupFrame> tab_group_frames(const std::vector<GroupRect>& rects, const ImRect& area, bool single,
                                         const App& app, bool formatting_bar, const ImRect& top_strip);

// What a tab shows of its document.
struct TabLabel {
    std::string title;
    std::optional<std::string> path;
    Icon icon;
    std::optional<Color32> color;
    TabId tab = 0;
    bool changed = false;
    bool transient = false;
};

// None when no open document has the tab id.
std::optional<TabLabel> tab_label(const App& app, TabId tab);
bool tab_exists(const App& app, TabId tab);

}  // namespace tavrik
