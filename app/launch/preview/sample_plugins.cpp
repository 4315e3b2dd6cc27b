#include "app/launch/preview/sample_plugins.h"

#include "app/launch/preview/sample_sync_view.h"
#include "ui/views/view_parts/view_part.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/process/logging/log.h"
#include "app/launch/preview/demo_vault.h"
#include "app/area/editors/goal_status.h"
#include "app/process/ui_registry.h"
#include "app/process/status/status_sources.h"
#include "plugin/net/session_registry.h"
#include "ui/kit/paint/icon_names.h"
#include "plugin/manifest/manifest_check.h"

namespace tavrik {
namespace {

PluginManifest checked_sample(std::string_view path) {
    ManifestOrProblems checked = check_manifest(demo_file_text(path).value_or(std::string_view()));
    if (auto* manifest = std::get_if<PluginManifest>(&checked)) return std::move(*manifest);
    std::fprintf(stderr, "tavrik: the sample plugin reads\n");
    std::abort();
}

ExtraCommand demo_command(std::string_view id, std::string_view title) {
    ExtraCommand command = extra_command_from_strs(id, "Demo", title);
    command.plugin = "demo";
    return command;
}

}  // namespace

PluginManifest sample_sync_manifest() { return checked_sample("plugins/wenmo.sync/plugin.toml"); }

std::vector<InstalledPlugin> sample_plugins() {
    std::vector<InstalledPlugin> out(2);
    out[0].path = "plugins/wenmo.sync";
    out[0].loaded = sample_sync_manifest();
    out[0].installed_signer = "3f9a61c2d70e5b84";
    out[1].path = "plugins/wenmo.tasks";
    out[1].loaded = checked_sample("plugins/wenmo.tasks/plugin.toml");
    out[1].link_target = "/home/wenmo/code/tasks";
    return out;
}

void register_sample_commands(UiRegistry& registry) {
    ExtraCommand goal = demo_command("plugin.demo.goal", "Show today's goal");
    goal.chord = KeyChord{Modifiers{.alt = true, .command = true}, Key::G};
    register_command(registry, std::move(goal));
    ExtraCommand sync = demo_command("plugin.demo.sync", "Sync now");
    sync.chord = KeyChord{Modifiers{.shift = true, .command = true}, Key::I};
    register_command(registry, std::move(sync));
    ExtraCommand sign = demo_command("plugin.demo.sign", "Sign the note");
    sign.snippet = "signed {date}";
    register_command(registry, std::move(sign));
}

void log_sample_lines() {
    const std::string api(kSampleApiHost);
    log_event(LogLevel::Info, "tavrik_app::demo", {{"message", "Opened vault Notes"}, {"path", "/home/wenmo/Notes"}});
    log_plugin_message("wenmo.tasks", 2, "Changed Projects/Launch plan.md");
    log_event(LogLevel::Info, "tavrik::plugins",
              {{"message", "GET " + api + "/v1/notes: 200 in 182 ms"}, {"plugin", "wenmo.sync"}});
    log_plugin_message("wenmo.tasks", 2, "synced 12 tasks");
    log_event(LogLevel::Warn, "tavrik::plugins",
              {{"message", "GET " + api + "/v1/notes failed: it took longer than 30 seconds"}, {"plugin", "wenmo.sync"}});
    log_plugin_message("wenmo.sync", 1, "Refused: Sync wasn't given permission to: read what you copy");
    log_event(LogLevel::Info, "tavrik::plugins", {{"message", "Signed in to GitHub"}, {"plugin", "wenmo.sync"}});
    log_plugin_message("wenmo.sync", 0, "ready: couldn't reach the server");
    log_event(LogLevel::Warn, "tavrik::notices",
              {{"message", "Couldn't save the note: the disk is full"}, {"path", "Daily/2026-09-12.md"}});
}

void add_sample_status_item(StatusItems& store) {
    add_goal_status(store, "demo");
    StatusItem synced = plain_status_item("sync", "Synced");
    synced.color = "success";
    synced.icon = builtin_icon("check");
    synced.hint = "Up to date on your other devices";
    synced.card = std::make_shared<const ViewPart>(parse_view(sample_sync_card()));
    synced.card_plugin = "demo";
    upsert_status_item(store, "demo", std::move(synced));
}

void record_sample_site_uses(SiteRegistry& registry, std::uint64_t now) {
    struct Use {
        std::string_view site;
        std::uint64_t ago;
        bool failed;
    };
    static constexpr Use kUses[] = {
        {kSampleApiHost, 3600, false}, {kSampleApiHost, 900, false}, {kSampleApiHost, 240, false}, {kSampleFileHost, 20, true}};
    for (const Use& use : kUses) registry.record_site_use("wenmo.sync", use.site, now > use.ago ? now - use.ago : 0, use.failed);
}

void record_sample_site_uses() {
    record_sample_site_uses(site_registry(), static_cast<std::uint64_t>(std::time(nullptr)));
}

}  // namespace tavrik
