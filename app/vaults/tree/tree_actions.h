#pragma once
// The file-tree gestures carried out here: renames in place, moves, drops beside a row, new
// boards.

#include "ui/shell/sidebar/sidebar_action.h"

namespace tavrik {

struct App;

// False when the action is not one of these (the caller carries it out or says it can't).
bool run_tree_action(App& app, const SidebarAction& action, double now);

}  // namespace tavrik
