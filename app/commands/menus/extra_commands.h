#pragma once
// Small record makers several parts share: commands added at run time, menu entries and
// status-bar items.

#include <string>
#include <string_view>

#include "app/process/area_state/context_menu.h"
#include "app/process/ui_registry.h"
#include "ui/shell/status/status_bar.h"

namespace tavrik {

// Id, group and title; every other field at its default.
ExtraCommand extra_command(std::string id, std::string_view group, std::string_view title);
// The plugin that added the command, replacing any earlier one.
ExtraCommand extra_command_with_text(ExtraCommand command, std::string_view plugin);
// A command that types text into the note: always of the editor's scope.
ExtraCommand extra_command_with_snippet(ExtraCommand command, std::string_view snippet, bool block);

// A plain entry: no shortcut, no icon, no flags.
MenuEntry menu_entry(std::string label, NoteAction action);
// An item with only its id and text.
BarStatusItem status_item(std::string id, std::string text);

}  // namespace tavrik
