#pragma once
// The approval prompt put to the user before a plugin runs or when it asks for more: built from
// its manifest, what it asks and who vouches for it, and set as the pending dialog.

#include <span>

#include "app/process/area_state/pending_dialog.h"
#include "plugin/approval/permission_prompt.h"

namespace tavrik {

struct App;
struct InstalledPlugin;

// The dialog's form of a prompt: each line an ask with its icon, items and mark.
dialog_kind::PluginAsks plugin_asks_dialog(std::string plugin, const PermissionPrompt& prompt);

// Works out the trust line and the heard plugins' manifests from the installed plugins, builds
// the prompt and makes it the pending dialog.
void plugin_trust_lines(App& app, std::span<const InstalledPlugin> installed, const PluginManifest& manifest,
                        const PendingApproval& pending);

}  // namespace tavrik
