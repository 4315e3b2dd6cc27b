#pragma once
// Small record makers several parts share: commands added at run time and menu entries.

#include <string>
#include <string_view>

#include "app/process/area_state/context_menu.h"
#include "app/process/ui_registry.h"
#include "ui/shell/status/status_bar.h"

namespace tavrik {

// Id, group and title; every other field at its default.
ExtraCommand extra_command(std::string id, std::string_view group, std::string_view title);

// A plain entry: no shortcut, no icon, no flags.
MenuEntry menu_entry(std::string label, NoteAction action);

}  // namespace tavrik
