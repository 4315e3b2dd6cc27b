#pragma once
// Every command the palette, the slash menu and plugins can reach, the user's key bindings,
// and which chord is in force for a command. Touched on the UI thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/commands/extra_command.h"
#include "ui/shell/commands/key_chord.h"

namespace tavrik::commands {

struct CommandRegistry {
    std::vector<ExtraCommand> commands;  // at most one record per id; replacements keep their place
    std::vector<std::string> slash_order;  // ids the slash menu offers, by first slash information
};

// The user's bindings by command id; an entry without a chord removes the command's chord.
using KeyBindings = std::map<std::string, std::optional<KeyChord>, std::less<>>;

// One record per built-in command, in code order, then the slash menu's built-in entries.
CommandRegistry builtin_registry();

// Adds the command or replaces the record with its id in place, then updates the slash order.
// A plugin's command (one with an owner) under a built-in id is refused: false, nothing changes.
bool register_command(CommandRegistry& registry, ExtraCommand command);
// Gives an existing command slash-menu information; an unknown id is ignored.
void set_slash_info(CommandRegistry& registry, std::string_view id, SlashInfo info);
// "insert." + key, section "Insert", scope Editor.
bool register_snippet_command(CommandRegistry& registry, std::string_view key, std::string_view title,
                              SlashInfo info, std::string_view snippet_text, bool block);
const ExtraCommand* find_command(const CommandRegistry& registry, std::string_view id);

// One "bind" line: an empty text removes the command's chord, an unreadable one is ignored.
void set_binding(KeyBindings& bindings, std::string_view command_id, std::string_view chord_text);

// The chord in force for a command. A plugin's command loses its default chord to any other
// command already holding the same keys.
std::optional<KeyChord> effective_chord(const KeyBindings& bindings, const CommandRegistry& registry,
                                        std::string_view command_id);
// Which other command holds the same keys: a user binding first (in id order), else a
// registry default of a command without a binding; plugin commands count only when
// registered before the one asked about. Ctrl and Cmd are the same key here.
std::optional<std::string> chord_owner(const KeyBindings& bindings, const CommandRegistry& registry,
                                       std::string_view command_id, const KeyChord& chord);

}  // namespace tavrik::commands
