#include "app/plugins/plugin_lifecycle.h"

#include <nlohmann/json.hpp>

#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/record/app.h"
#include "plugin/plugin_folders.h"

namespace tavrik {

namespace {

std::optional<PluginEventKind> event_kind_named(std::string_view name) {
    for (std::size_t i = 0; i < kSubscribableEvents; ++i)
        if (subscribable_event_name(i) == name) return static_cast<PluginEventKind>(i);
    return std::nullopt;
}

}  // namespace

void refresh_plugins(App& app) {
    PluginTable& table = plugin_table(app);
    if (!app.config_home) return;
    table.installed_plugins = list_plugin_folders(*app.config_home);
    table.grants = load_grants(grants_toml_path(*app.config_home));
    table.vaults = load_vaults_list(vaults_toml_path(*app.config_home));
}

void start_plugin_scripts(App& app) {
    for (const PluginManifest& manifest : allowed_plugin_manifests(app)) start_plugin_script(app, manifest);
}

void emit_app_ready(App& app) { emit_event(app, "app.ready"); }

void emit_event(App& app, std::string_view name, std::string_view payload) {
    if (app.event_observer) app.event_observer(name, payload);
    std::optional<PluginEventKind> kind = event_kind_named(name);
    if (!kind || !app.plugins) return;
    AppEvent event;
    event.kind = *kind;
    if (*kind == PluginEventKind::NoteRenamed) {
        const nlohmann::json moved = nlohmann::json::parse(payload, nullptr, false);
        if (moved.is_object() && moved.value("from", nlohmann::json()).is_string() &&
            moved.value("to", nlohmann::json()).is_string())
            event.texts = {moved["from"].get<std::string>(), moved["to"].get<std::string>()};
    } else if (!payload.empty()) {
        event.texts = {std::string(payload)};
    }
    broadcast_event(app.plugins->events, std::move(event));
}

void tell_plugins_unloading(App& app) {
    if (!app.plugins) return;
    for (const PluginManifest& manifest : allowed_plugin_manifests(app)) {
        AppEvent unloading;
        unloading.kind = PluginEventKind::Plugin;
        unloading.own = PluginOwnEvent::Unloading;
        queue_plugin_event(app, manifest.id, std::move(unloading));
    }
    pump_scripts(app, 0.0);
}

void stop_plugin_scripts(App& app) {
    if (!app.plugins) return;
    // Each handle sends its script the stop message as it goes; the threads are not waited for.
    app.plugins->running_scripts.clear();
}

}  // namespace tavrik
