#pragma once
// Dialogs and wizards plugin scripts open: queued per plugin and, once the overlay has shown
// one and the user answered, the answer sent back to the script.

#include <cstddef>
#include <optional>
#include <string_view>

#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct PluginDialog;

// Queues the script's dialog or wizard at the back; refused without ui or when the plugin has
// kPluginDialogsWaiting waiting already.
Result<void> queue_plugin_dialog(App& app, std::string_view plugin, const script::req::OpenDialog& open, double now);

// Sends the answer to the script that opened the dialog: the button chosen and, for a prompt,
// the text typed. A wizard's answer is `button` 0 for finished, none for closed. A stopped
// script drops it.
void send_dialog_answer(App& app, const PluginDialog& dialog, std::optional<std::size_t> button);

// A wizard's view key begins with "wizard/"; a prompt is the one dialog with a starting value.
bool is_plugin_wizard(const PluginDialog& entry);
bool is_plugin_prompt(const PluginDialog& entry);

}  // namespace tavrik
