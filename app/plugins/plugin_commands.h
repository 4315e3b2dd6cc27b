#pragma once
// Commands plugins add to the palette, and the commands plugin scripts run.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plugin/grants.h"
#include "script/runtime/host_request.h"
#include "ui/shell/commands/command_table.h"
#include "script/runtime/host_requests.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct ExtraCommand;
struct KeyChord;

// "plugin.", the plugin id, ".", the key.
std::string plugin_command_id(std::string_view plugin, std::string_view key);
// What running a command does to the vault, for the check a script's run goes through.
script::CommandEffect command_effect(std::string_view id);

// A plugin command's shortcut as a chord: one the keymap reads that holds Ctrl (Cmd on a Mac)
// or Alt; the warning why it has none otherwise.
Result<KeyChord> chord_check(std::string_view shortcut);
// The palette command of a script's description: its group is the category or the plugin's
// name; a shortcut that can't be one leaves it without a chord and gives the warning.
std::pair<ExtraCommand, std::optional<std::string>> build_plugin_command(std::string_view plugin,
                                                                         std::string_view display_name,
                                                                         const script::req::AddCommand& command);

// A built-in command whose scope is the editor, or an extra command set to act on the note in
// front or typing a snippet into it.
bool is_editor_command(std::optional<commands::Command> builtin, const ExtraCommand* extra);
// Whether the plugin's script may run the command: `commands` is needed, another plugin's command
// is refused, a command no script runs is refused, and acting on the note in front needs
// `editor`, on other notes or the vault `notes.write`.
Result<void> may_run_command(const EffectiveGrant& grant, std::string_view plugin, std::string_view command,
                             std::optional<std::string> owner, bool acts_on_editor);

Result<void> add_plugin_command(App& app, std::string_view plugin, const script::req::AddCommand& command);
void remove_plugin_command(App& app, std::string_view plugin, std::string_view key);
// Queues the command for the frame when the plugin may run it; the refusal otherwise.
Result<void> run_command_for_plugin(App& app, std::string_view plugin, std::string_view command);
// Hands a plugin's palette command to its script; an error when its script isn't running.
Result<void> run_plugin_command(App& app, const ExtraCommand& command);

}  // namespace tavrik
