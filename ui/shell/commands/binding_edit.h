#pragma once
// Changing the user's bindings the way the Keybindings page does: a binding equal to the
// command's default is never stored, a chord given to one command is taken from the first
// other command running on the same keys, and chords shown to the user in the toolkit's
// "Ctrl+Shift+K" form.

#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/commands/command_registry.h"

namespace tavrik::commands {

// Stores the chord (or "no chord") for the command, or removes its entry when that equals the
// command's default chord exactly (both none included).
void set_binding(KeyBindings& bindings, const CommandRegistry& registry, std::string_view command_id,
                 std::optional<KeyChord> chord);
// Takes the chord from the first other command (in registry order) whose chord in force matches
// it (key, alt, shift, and Ctrl-or-Cmd on both or neither), then gives it to this command. The
// id of the command that lost it.
std::optional<std::string> bind_chord(KeyBindings& bindings, const CommandRegistry& registry,
                                      std::string_view command_id, std::optional<KeyChord> chord);
// "Ctrl" (for ctrl or command), "Alt", "Shift", each followed by "+", then the key's name.
std::string shortcut_text(const KeyChord& chord);

}  // namespace tavrik::commands
