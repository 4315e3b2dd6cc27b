#pragma once
// The interface modules: views, sections, status, tools, zones, dialogs and wizards (with
// `ui`), commands (with `commands`), and the board card kind added to `tavrik::boards`. Each
// type is an opaque handle whose methods carry their argument names and documentation; the
// bindings behind them come with the user-interface part of the API.

#include <vector>

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

// tavrik::views, sections, status, tools, zones, dialogs and wizards, in that order.
Result<std::vector<Module>> install_ui_modules();
Result<Module> install_commands_module();
// The type BoardCard, the function card and BoardCard's four methods.
Result<void> install_board_card(Module& boards);

}  // namespace tavrik::script::api
