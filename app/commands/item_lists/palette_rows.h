#pragma once
// The command palette's rows in command mode: every command but the palette's own, with its
// effective key chord written out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/chrome/side_panel.h"
#include "ui/shell/commands/command_registry.h"
#include "ui/shell/palette/palette_scoring.h"

namespace tavrik {

struct App;

// A command as the palette lists it: id, section, label and its chord text (the shortcut).
using PaletteCommandRow = PaletteCommandEntry;

// The chord a command answers to: the user's own binding when the keymap has one for the id
// (which may be "no chord"), otherwise the command's default chord.
std::optional<commands::KeyChord> command_chord(const commands::KeyBindings& bindings, std::string_view id,
                                      const std::optional<commands::KeyChord>& default_chord);

// For each panel, in order: the chord of its command written out when that is a built-in
// command (the user's binding, else the default); none for a plugin's command.
std::vector<std::optional<std::string>> panel_key_texts(const std::vector<PanelKind>& panels,
                                                        const commands::KeyBindings& bindings);

// The built-in commands, then those added while the program runs, in the list's order, without
// "command_palette" itself.
std::vector<PaletteCommandRow> palette_command_rows(const App& app);

}  // namespace tavrik
