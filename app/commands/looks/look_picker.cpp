#include "app/commands/looks/look_picker.h"

#include <algorithm>

#include <imgui.h>

#include "app/desktop/system_look.h"
#include "app/commands/looks/window_look.h"
#include "app/process/record/note_targets.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "fs/fs_error.h"

namespace tavrik {
namespace {

std::optional<bool> system_is_light(const App& app) { return app.system_look ? app.system_look->light() : std::nullopt; }

// Puts the look the settings name into effect now when the window is up; otherwise the frame
// loop does it on its next look check.
void reapply_look(App& app, double now) {
    if (ImGui::GetCurrentContext()) {
        apply_theme(app, ImGui::GetStyle(), now);
    } else {
        tell_theme_changed(app);
    }
    app.theme_unsaved = false;
}

void answer_theme(App& app, std::string_view chosen, double now) {
    auto theme = std::find_if(app.themes.begin(), app.themes.end(), [&](const ThemeEntry& t) { return t.id == chosen; });
    if (theme == app.themes.end()) return;
    const ThemeEntry picked = *theme;
    Settings& settings = app.settings;
    (picked.dark ? settings.dark_theme : settings.light_theme) = picked.id;
    if (settings.mode != ThemeMode::System) settings.mode = picked.dark ? ThemeMode::Dark : ThemeMode::Light;
    if (wanted_theme(settings, system_is_light(app)) != picked.id) {
        settings.mode = picked.dark ? ThemeMode::Dark : ThemeMode::Light;
        set_status(app, std::string("Switched to ") + (picked.dark ? "dark" : "light") + " mode for " +
                            curly_quoted(picked.name), now);
    } else if (app.theme_unsaved) {
        set_status(app, "Discarded the unsaved theme colors", now);
    }
    persist_settings(app);
    reapply_look(app, now);
}

}  // namespace

void pick_theme(App& app) {
    reload_app_looks(app);
    const std::string current = wanted_theme(app.settings, system_is_light(app));
    std::vector<PickerItem> items;
    for (const ThemeEntry& theme : app.themes) {
        PickerItem item;
        item.key = theme.id;
        item.title = theme.name;
        item.subtitle = theme.dark ? "Dark" : "Light";
        item.preview = ColourPreview{theme.bg, theme.chrome, theme.accent, theme.text};
        item.in_use = theme.id == current;
        items.push_back(std::move(item));
    }
    open_picker(app, "theme", "Themes", "Pick a theme\u2026", IconKind::Appearance, std::move(items));
}

bool answer_look_picker(App& app, std::string_view picker_id, std::string_view chosen,
                        const std::optional<std::string>& icon_pack_shown, double now) {
    if (picker_id == "theme") {
        answer_theme(app, chosen, now);
        return true;
    }
    if (picker_id != "icons") return false;
    app.settings.icon_pack = std::string(chosen);
    persist_settings(app);
    if (icon_pack_shown && *icon_pack_shown == chosen) {
        app.applied_icon_pack = std::string(chosen);
    } else {
        reapply_look(app, now);
    }
    return true;
}

}  // namespace tavrik
