#include "app/process/record/app_settings.h"

#include <chrono>

#include "app/process/record/app.h"
#include "ui/pages/settings/config_file.h"
#include "ui/pages/settings/session_file.h"

namespace tavrik {

KeyBindings app_key_bindings(const commands::KeyBindings& bindings) {
    KeyBindings out;
    for (const auto& [id, chord] : bindings) {
        std::optional<KeyChord> converted;
        if (chord) {
            converted = KeyChord{Modifiers{chord->alt, chord->ctrl, chord->shift, chord->mac_cmd, chord->command},
                                 chord->key};
        }
        out.emplace(id, converted);
    }
    return out;
}

namespace {

// What a save had to say (a failure, a damaged file kept aside) reaches the user as it happens.
void pass_on_saver_notice(App& app) {
    if (std::optional<std::string> notice = app.settings_saver->take_notice())
        post_notice(app.notices.sender, Notice::warning(std::move(*notice)));
}

}  // namespace

void save_settings(App& app) {
    if (!app.settings_saver || !app.saves_settings) return;
    app.settings_saver->save(app.settings, std::chrono::steady_clock::now());
    pass_on_saver_notice(app);
}

void save_settings_change(App& app, const std::function<void(Settings&)>& change) {
    if (!app.settings_saver || !app.saves_settings) return;
    app.settings_saver->save_change(app.settings, change, std::chrono::steady_clock::now());
    pass_on_saver_notice(app);
}

void tick_settings_save(App& app) {
    if (!app.settings_saver) return;
    app.settings_saver->tick(std::chrono::steady_clock::now());
    pass_on_saver_notice(app);
}

void flush_settings_save(App& app) {
    if (app.settings_saver) app.settings_saver->flush();
}

void show_settings_notices(App& app, double now) {
    for (std::string& notice : take_config_file_notices()) set_status(app, std::move(notice), now);
    if (app.settings_saver) {
        if (std::optional<std::string> notice = app.settings_saver->take_notice()) set_status(app, *notice, now);
    }
}

void save_app_session(App& app) {
    if (app.preview_mode) return;
    AppSession session;
    // Until a vault opens, the one the session named stays named: an encrypted vault whose
    // prompt was closed or cancelled is offered again at the next start.
    session.vault = app.vault_path ? app.vault_path : app.session_vault;
    session.recent_vaults = app.recent_vaults;
    if (session.vault) {
        std::erase(session.recent_vaults, *session.vault);
        session.recent_vaults.insert(session.recent_vaults.begin(), *session.vault);
    }
    // Until the session's vault is back, the outside tabs it named stay named.
    session.outside_tabs = app.outside_tabs_to_restore ? *app.outside_tabs_to_restore : app.outside_tabs;
    session.sidebar_width = app.sidebar_width;
    session.sidebar_visible = app.sidebar_shown;
    session.panel_width = app.side_panel_width;
    session.shown_panel = app.shown_panel;
    session.sidebar_collapsed.assign(app.sidebar_collapsed.begin(), app.sidebar_collapsed.end());
    if (app.window_state) {
        const WindowPlacement& w = *app.window_state;
        session.window = SessionWindow{w.width, w.height, w.x, w.y, w.maximised, true};
    }
    write_session_file(session);
}

}  // namespace tavrik
