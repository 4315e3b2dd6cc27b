#pragma once
// Commands plugins add to the palette, and the commands plugin scripts run.

#include <string_view>

#include "script/runtime/host_request.h"
#include "script/runtime/host_requests.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct ExtraCommand;

// "plugin.", the plugin id, ".", the key.
std::string plugin_command_id(std::string_view plugin, std::string_view key);
// What running a command does to the vault, for the check a script's run goes through.
script::CommandEffect command_effect(std::string_view id);

Result<void> add_plugin_command(App& app, std::string_view plugin, const script::req::AddCommand& command);
void remove_plugin_command(App& app, std::string_view plugin, std::string_view key);
// Queues the command for the frame when the plugin may run it; the refusal otherwise.
Result<void> run_command_for_plugin(App& app, std::string_view plugin, std::string_view command);
// Hands a plugin's palette command to its script; an error when its script isn't running.
Result<void> run_plugin_command(App& app, const ExtraCommand& command);

}  // namespace tavrik
