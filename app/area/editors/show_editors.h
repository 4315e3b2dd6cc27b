#pragma once
// The editor area, once a frame: one pane per visible tab group showing its current tab (a
// note, a view, a board or a drawing), the dividers between split panes, the drop hint while a
// tab is dragged over a pane, the hint while files are dragged in, and the empty area when
// nothing is open. What each editor reports back is acted on before the next pane is drawn.

#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/process/tabs/tab_groups.h"
#include "ui/shell/commands/command_table.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct App;
struct CommandGui;

// Draws the empty area for the seconds it has been showing; a command its buttons ask for.
using EmptyAreaDrawer = std::function<std::optional<commands::Command>(const ImRect& area, double seconds)>;

struct EditorAreaLayout {
    ImRect area;
    float tab_strip_top = 0.0f;
    float tab_strip_bottom = 0.0f;
    std::vector<GroupRect> panes;  // in the split tree's order
    std::vector<Divider> dividers;
    bool files_over = false;  // files from another program are dragged over the window
    EmptyAreaDrawer empty_area;  // none: the empty area is not in this build
    bool sidebar_renaming = false;  // a sidebar entry's name is edited in place: it keeps the keys
};

void show_editors(App& app, CommandGui& gui, const KitContext& kit, const EditorAreaLayout& layout, double now);

// The column a view of this width gets in a pane: centred, at most the pane less 48 points and
// never under 120 points; the whole pane for Full.
struct ViewWidth;
ImRect view_column(const ImRect& pane, const ViewWidth& width, float line_width);

}  // namespace tavrik
