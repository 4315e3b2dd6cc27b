#include "app/launch/startup/app_new.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/process/device_id.h"
#include "app/process/jobs/feed_over_source.h"
#include "app/process/pictures/app_pictures.h"
#include "app/process/record/dev_mode.h"
#include "app/area/editors/graph_tab.h"
#include "app/process/logging/log.h"
#include "app/desktop/system_look.h"
#include "app/commands/looks/window_look.h"
#include "app/area/onboarding.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/panels/panel_toggle.h"
#include "app/launch/preview/fill_demo.h"
#include "app/notes/release_notes.h"
#include "app/notes/startup_notices.h"
#include "app/launch/preview/preview_vault.h"
#include "app/process/record/app_settings.h"
#include "app/process/timing_seam.h"
#include "editor/code/code_highlighter.h"
#include "app/area/interim_view.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/system_keychain.h"
#include "app/vaults/opening/vault_workers.h"
#include "app/vaults/remote/remote_servers.h"
#include "app/vaults/remote/remote_vaults.h"
#include "fs/disk_fs.h"
#include "app/vaults/watch/gone_notes_kept.h"
#include "fs/vault_path.h"
#include "shared/config_dir.h"
#include "ui/looks/applied_looks.h"
#include "ui/kit/theme/theme_file.h"

#include <imgui.h>

namespace tavrik {
namespace {

// How long start-up waits for the system to say whether its look is light or dark.
constexpr std::chrono::milliseconds kFirstLookWait{150};

}  // namespace

// A width that is not a finite number (a "nan" in the file) is the default, never a clamp's input.
float sidebar_width_from(std::optional<float> w) {
    return w && std::isfinite(*w) ? std::clamp(*w, kSidebarMin, kSidebarMax) : kSidebarDefault;
}

float panel_width_from(std::optional<float> w) {
    return w && std::isfinite(*w) ? std::clamp(*w, kPanelMin, kPanelMax) : kPanelDefault;
}

VaultChoice choose_vault(const RunOptions& options, const AppSession& session) {
    VaultChoice choice;
    if (options.vault) {
        // Canonical first, so a link to a folder is judged by what it names.
        std::filesystem::path named = canonical_or_same(*options.vault);
        if (is_vault_target(named)) {
            choice.vault = named;
            choice.source = VaultSource::CommandLine;
            return choice;
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(named, ec))) choice.file_to_open = named;
    }
    if (session.vault) {
        choice.vault = *session.vault;
        choice.source = VaultSource::Session;
    } else if (std::optional<std::filesystem::path> notes = default_vault_dir()) {
        choice.vault = *notes;
        choice.source = VaultSource::Default;
    }
    return choice;
}

std::unique_ptr<App> make_app(GuiContext& gui, const RunOptions& options, bool persists, UpdateOutcome update) {
    TimingClock::time_point start = TimingClock::now();
    auto app = std::make_unique<App>();
    app->persists = persists;
    app->face = default_ui_face();
    AppSession session = read_session_file();
    app->recent_vaults = session.recent_vaults;
    app->session_vault = session.vault;
    if (!session.outside_tabs.empty()) app->outside_tabs_to_restore = session.outside_tabs;
    app->fs = std::make_shared<DiskFs>(std::filesystem::path());
    app->writers = PathWriters::make();
    app->waker = RepaintWaker::make(&gui);
    app->highlighter = spawn_highlighter([waker = app->waker] { waker->wake(); });
    app->images->repaint_after = picture_repaints(app->waker);
    install_file_previews();
    app->diagrams->repaint_after = picture_repaints(app->waker);
    LoadedSettings loaded = load_settings_with_notice();
    app->settings = std::move(loaded.settings);
    // A preview writes nothing into the configuration home, not even a device id.
    if (!options.preview) app->config_home = config_dir();
    app->keychain = KeychainStore::make(system_keychain);
    app->dialog_hosts.vaults = sealed_vault_workers();
    app->dialog_hosts.remote = remote_servers();
    app->remote_host = remote_vaults(*app);
    app->side_panel_width = panel_width_from(session.panel_width);
    app->sidebar_width = sidebar_width_from(session.sidebar_width);
    app->sidebar_shown = session.sidebar_visible.value_or(true);
    const std::set<std::string> collapsed(session.sidebar_collapsed.begin(), session.sidebar_collapsed.end());
    app->sidebar_collapsed = collapsed;
    app->preview_mode = options.preview.has_value();
    app->saves_settings = !app->preview_mode;
    if (options.preview) open_preview_tour(*app, *options.preview, gui.time());
    if (app->config_home && app->saves_settings) {
        app->settings_saver = std::make_unique<SettingsSaver>(std::make_shared<DiskFs>(*app->config_home, OutsideLinks::followed),
                                                              std::string(kSettingsFileName), loaded.writable);
        if (loaded.unkept_text) app->settings_saver->keep_before_first_write(std::move(*loaded.unkept_text));
    }
    app->device_id = read_or_make_device_id(app->config_home);
    show_settings_notices(*app, 0.0);
    // The theme the settings choose, for the system's look; a problem in its file shows on the
    // status line.
    app->system_look = make_portal_system_look([waker = app->waker] { waker->wake(); });
    app->system_look->settle(kFirstLookWait);
    {
        ImGuiStyle scratch;
        apply_theme(*app, ImGui::GetCurrentContext() ? ImGui::GetStyle() : scratch, 0.0);
    }
    app->dev_mode = options.dev;
    set_log_level(log_level_of_detail(static_cast<int>(app->settings.log_detail)));
    register_builtin_commands(app->registry);
    register_graph_view_kind(app->view_kinds);
    follow_dev_mode(*app);

    // A preview works in a fresh vault of its own, never in one of the user's.
    VaultChoice choice;
    std::optional<PreviewVault> preview_vault;
    if (options.preview) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        Result<PreviewVault> made = make_preview_vault(*options.preview, !options.plugins.empty(),
                                                       static_cast<std::uint64_t>(seconds.count()));
        if (made) {
            choice.vault = made->vault;
            choice.source = VaultSource::CommandLine;
            // Beside the preview's vault: its plugins' data goes with the preview's folder.
            app->preview_data_dir = made->folder / "data";
            preview_vault = std::move(*made);
        } else {
            log_at(LogLevel::Warn, "tavrik_app", made.error());
        }
    } else {
        choice = choose_vault(options, session);
        if (persists && choice.source == VaultSource::Default && choice.vault) {
            // The first start: the notes folder is made, so that the vault it opens is there.
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(*choice.vault, ec)))
                std::filesystem::create_directory(*choice.vault, ec);
        }
    }
    record_startup_step_since("set tavrik up", start);
    if (choice.vault) {
        TimingClock::time_point opening = TimingClock::now();
        switch_vault(*app, *choice.vault, 0.0);
        // The first note only when the vault's workspace brought no tab back: a pane shows the
        // tab it showed when the window closed.
        const bool restored = std::any_of(app->groups.groups.begin(), app->groups.groups.end(),
                                          [](const EditorGroup& g) { return !g.tabs.empty(); });
        if (!restored)
            if (std::optional<std::filesystem::path> note = first_note(*app)) show_note(*app, *note);
        // The folders the last session closed stay closed around the note brought to the front.
        std::erase_if(app->sidebar_opens, [&](const std::filesystem::path& folder) {
            const std::optional<std::string> inside =
                app->vault_path ? vault_path_of(*app->vault_path, folder) : std::nullopt;
            return inside && collapsed.contains(*inside);
        });
        // Opening the vault may have written the session meanwhile, without them.
        const std::set<std::string>& now_collapsed = app->sidebar_collapsed;
        if (!std::includes(now_collapsed.begin(), now_collapsed.end(), collapsed.begin(), collapsed.end())) {
            app->sidebar_collapsed.insert(collapsed.begin(), collapsed.end());
            if (persists) save_app_session(*app);
        }
        record_startup_step_since("open the vault", opening);
    }
    TimingClock::time_point reading = TimingClock::now();
    if (options.preview) {
        PluginTable& plugins = plugin_table(*app);
        plugins.preview_plugins = read_preview_plugins(options.plugins);
        plugins.preview_trust = options.trust;
    }
    refresh_plugins(*app);
    if (choice.file_to_open) app->pending_opens.push_back(*choice.file_to_open);
    record_startup_step_since("read plugins", reading);
    TimingClock::time_point starting = TimingClock::now();
    apply_plugin_looks(*app);
    start_plugin_scripts(*app);
    // The side panel comes back open on the panel it showed (a preview shows its screen's): a
    // plugin's panel once its script adds it again.
    if (!options.preview && session.shown_panel) restore_shown_panel(*app, *session.shown_panel);
    record_startup_step_since("start plugins", starting);
    emit_app_ready(*app);
    if (!options.preview) {
        if (std::shared_ptr<Updater> updater = use_built_update_source(app->waker)) app->updater = std::move(updater);
        // The look at a pending update happened before the window opened.
        startup_notices(*app, update);
        // Texts kept last time while a vault's folder was gone.
        offer_kept_texts(*app);
        if (options.after_update) show_release_notes(*app, gui.time());
    }
    fill_demo(*app, options.preview, preview_vault ? preview_vault->written : WrittenFiles{}, gui.time());
    return app;
}

}  // namespace tavrik
