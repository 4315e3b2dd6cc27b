#include "app/plugins/approval_prompt.h"

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "plugin/installed_plugins.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

dialog_kind::PluginAsks plugin_asks_dialog(std::string plugin, const PermissionPrompt& prompt) {
    dialog_kind::PluginAsks dialog;
    dialog.plugin = std::move(plugin);
    dialog.title = prompt.title;
    dialog.body = prompt.subtitle;
    dialog.heading = prompt.heading;
    for (const PromptLine& line : prompt.lines)
        dialog.asks.push_back({builtin_icon_or_none(line.icon), line.text, line.items, static_cast<std::uint8_t>(line.marked)});
    dialog.extra = prompt.warning;
    return dialog;
}

void plugin_trust_lines(App& app, std::span<const InstalledPlugin> installed, const PluginManifest& manifest,
                        const PendingApproval& pending) {
    const std::string trust = plugin_trust_line(installed, manifest.id);
    std::vector<PluginManifest> heard;
    for (const std::string& id : manifest.heard)
        for (const InstalledPlugin& plugin : installed)
            if (const PluginManifest* loaded = std::get_if<PluginManifest>(&plugin.loaded); loaded && loaded->id == id) {
                heard.push_back(*loaded);
                break;
            }
    dialog_kind::PluginAsks dialog = plugin_asks_dialog(manifest.id, permission_prompt_lines(manifest, pending, trust, heard));
    log_event(LogLevel::Info, "tavrik::plugins", {{"message", "Asking: " + dialog.title + " " + dialog.body}, {"plugin", manifest.id}});
    app.pending_dialog = std::move(dialog);
}

}  // namespace tavrik
