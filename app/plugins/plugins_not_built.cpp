#include "app/plugins/plugins_not_built.h"

#include "app/process/record/app.h"
#include "app/process/logging/not_in_build.h"

namespace tavrik {

void refresh_plugins(App&) { note_not_in_build("plugins"); }
void apply_plugin_looks(App&) { note_not_in_build("plugins"); }
void start_plugin_scripts(App&) { note_not_in_build("plugins"); }
void emit_app_ready(App&) { note_not_in_build("plugins"); }
void emit_event(App& app, std::string_view name, std::string_view payload) {
    if (app.event_observer) app.event_observer(name, payload);
    note_not_in_build("plugins");
}

void pump_scripts(App& app, double now) {
    if (!app.keychain) return;
    if (std::optional<std::string> message = app.keychain->take_error()) set_status(app, std::move(*message), now);
}

void tell_plugins_unloading(App&) { note_not_in_build("plugins"); }
void stop_plugin_scripts(App&) { note_not_in_build("plugins"); }
}  // namespace tavrik
