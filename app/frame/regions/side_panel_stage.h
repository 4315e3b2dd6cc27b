#pragma once
// The side panel beside the editor area: one panel at a time, its frame (title, switch and
// close buttons, resize edge), what goes inside by the panel's id, and the panel picker the
// title bar and the switch button open.

#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/panels/panel_toggle.h"
#include "ui/shell/chrome/side_panel.h"

namespace tavrik {

struct App;

// What a panel shows when no note is open; none for a panel that works without one.
std::optional<std::string_view> side_panel_empty_text(std::string_view id);

// The pinned panels that name a registered panel, in the order they were pinned.
std::vector<PanelKind> pinned_panel_kinds(const App& app);

// The panel shown, if it is still a panel there is.
std::optional<std::string> shown_side_panel(App& app);
// The title bar's panels button: opens the picker under it, or closes it when it is open.
void toggle_panel_picker(App& app, const ImRect& anchor);

void run_side_panel_stage(App& app, const std::optional<ImRect>& area, double now);
// Draws the panel picker while it is open and carries out the panel it picks.
void run_panel_picker(App& app);

}  // namespace tavrik
