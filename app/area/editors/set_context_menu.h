#pragma once
// The one context menu of the application: a new menu replaces whatever menu was open.

#include <vector>

#include "app/process/area_state/context_menu.h"

namespace tavrik {

struct App;

// `x`, `y`: the screen point the menu opens at; `now`: when it opened.
void set_context_menu(App& app, std::vector<MenuEntry> entries, float x, float y, double now);

}  // namespace tavrik
