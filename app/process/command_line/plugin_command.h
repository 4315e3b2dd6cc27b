#pragma once
// `tavrik plugin …`, run without a window: one subcommand carried out, its result printed to
// standard output, or one line "tavrik plugin {name}: {error}" on standard error.

#include <optional>

#include "app/process/command_line/cli.h"
#include "plugin/keys/signing_key.h"
#include "shared/result.h"

namespace tavrik {

class PluginTools;

// 0 when the subcommand succeeded, 1 when it failed; with this build's plugin tools, or others.
int run_plugin_command(const PluginCommand& command);
int run_plugin_command(const PluginCommand& command, const PluginTools& tools);

// TAVRIK_SIGNING_KEY when set (and valid UTF-8), else signing.key in the configuration home.
Result<SigningKey> load_signing_key();
// signing.key.old; none when missing or unreadable, without a message.
std::optional<SigningKey> load_old_signing_key();

// The name a new plugin gets from its id: the part after the first dot, each "-" a space,
// the first character upper-cased ("you.word-goal" gives "Word goal").
std::string plugin_name_from_id(std::string_view id);

}  // namespace tavrik
