#pragma once
// The slash menu's built-in entries: slash information for some built-in commands and the
// snippet commands, in the menu's order.

#include "ui/shell/commands/command_registry.h"

namespace tavrik::commands {

// Adds the 32 built-in entries to a registry holding the built-in commands.
void add_slash_catalogue(CommandRegistry& registry);

}  // namespace tavrik::commands
