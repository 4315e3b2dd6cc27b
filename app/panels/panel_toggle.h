#pragma once
// Which panels the side panel can show, and showing or hiding one of them: the one toggle the
// title bar's pinned buttons, the tab menu, the panel picker and the panel commands share.

#include <string_view>
#include <vector>

#include "ui/shell/chrome/side_panel.h"

namespace tavrik {

struct App;

// The application's panels, then those running plugins registered (a plugin's panel whose id
// clashes with one already listed is left out).
std::vector<PanelKind> panel_kinds(const App& app);
const PanelKind* find_panel(const std::vector<PanelKind>& kinds, std::string_view id);

// Shows the panel, or hides it when it is the one shown (the editor then takes the keyboard
// back); an id that names no registered panel changes nothing.
void toggle_plugin_panel(App& app, std::string_view id);

// The panel the session had open comes back: shown now when it is registered, else (a plugin's
// panel before its script adds it again) as soon as it is added.
void restore_shown_panel(App& app, std::string_view id);

}  // namespace tavrik
