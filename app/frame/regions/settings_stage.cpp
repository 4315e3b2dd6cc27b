#include "app/frame/regions/settings_stage.h"

#include "ui/shell/commands/command_registry.h"

#include <chrono>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/update_actions.h"
#include "app/process/logging/log.h"
#include "app/process/logging/not_in_build.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/update_checks.h"
#include "app/frame/regions/window_regions.h"
#include "app/commands/looks/look_settings.h"
#include "app/commands/looks/window_look.h"
#include "app/process/timing_seam.h"
#include "app/desktop/shell.h"
#include "app/commands/vault_choice/vault_settings.h"
#include "shared/version.h"
#include "app/panels/plugin_ops.h"
#include "app/frame/plugin_bridge/plugin_packages.h"
#include "app/notes/disk_paths.h"
#include "app/plugins/package_review.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pages.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "core/daily/daily_note.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "ui/shell/commands/command_table.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/looks/studio/theme_studio.h"
#include "ui/pages/logs/logs_page.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/plugins/plugins_page.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/kit/theme/theme_file.h"
#include "spell/spelling_threads.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {
namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string on_off(bool on) { return on ? "true" : "false"; }

struct ActionText {
    std::string operator()(const settings_action::OpenUrl& a) const { return "OpenUrl(" + in_quotes(a.url) + ")"; }
    std::string operator()(const settings_action::Close&) const { return "Close"; }
    std::string operator()(const settings_action::Changed&) const { return "Changed"; }
    std::string operator()(const settings_action::ChangeVault&) const { return "ChangeVault"; }
    std::string operator()(const settings_action::ChangePassphrase&) const { return "ChangePassphrase"; }
    std::string operator()(const settings_action::NewVault&) const { return "NewVault"; }
    std::string operator()(const settings_action::AllowPlugins& a) const { return "AllowPlugins(" + on_off(a.allow) + ")"; }
    std::string operator()(const settings_action::RememberVault& a) const {
        return "RememberVault(" + on_off(a.remember) + ")";
    }
    std::string operator()(const settings_action::AllowPluginHere& a) const {
        return "AllowPluginHere(" + in_quotes(a.plugin_id) + ", " + on_off(a.allow) + ")";
    }
    std::string operator()(const settings_action::OpenThemesFolder&) const { return "OpenThemesFolder"; }
    std::string operator()(const settings_action::PickFont& a) const {
        return std::string("PickFont(") + (a.code ? "Code" : "Notes") + ")";
    }
    std::string operator()(const settings_action::PickBackdrop&) const { return "PickBackdrop"; }
    std::string operator()(const settings_action::CopyIconNames&) const { return "CopyIconNames"; }
    std::string operator()(const settings_action::SetColor& a) const {
        return "SetColor(" + in_quotes(a.key) + ", " + theme_color_text(a.color) + ")";
    }
    std::string operator()(const settings_action::SaveTheme& a) const { return "SaveTheme(" + in_quotes(a.name) + ")"; }
    std::string operator()(const settings_action::RevertTheme&) const { return "RevertTheme"; }
    std::string operator()(const settings_action::NewIconPack&) const { return "NewIconPack"; }
    std::string operator()(const settings_action::ReloadIcons&) const { return "ReloadIcons"; }
    std::string operator()(const settings_action::OpenIconsFolder&) const { return "OpenIconsFolder"; }
    std::string operator()(const settings_action::SetIcon& a) const {
        return "SetIcon(" + std::string(icon_name(a.icon)) + ", " + in_quotes(a.picture.string()) + ")";
    }
    std::string operator()(const settings_action::PickIcon& a) const {
        return "PickIcon(" + std::string(icon_name(a.icon)) + ")";
    }
    std::string operator()(const settings_action::RemoveIcon& a) const {
        return "RemoveIcon(" + std::string(icon_name(a.icon)) + ")";
    }
    std::string operator()(const settings_action::Run& a) const {
        return "Run(" + std::string(commands::command_id(a.command)) + ")";
    }
    std::string operator()(const settings_action::OpenNote& a) const { return "OpenNote(" + in_quotes(a.path.string()) + ")"; }
    std::string operator()(const settings_action::CreateDailyTemplate&) const { return "CreateDailyTemplate"; }
    std::string operator()(const settings_action::ReviewPlugin& a) const { return "ReviewPlugin(" + in_quotes(a.plugin_id) + ")"; }
    std::string operator()(const settings_action::SetPluginEnabled& a) const {
        return "SetPluginEnabled(" + in_quotes(a.plugin_id) + ", " + on_off(a.enabled) + ")";
    }
    std::string operator()(const settings_action::OpenPluginsFolder&) const { return "OpenPluginsFolder"; }
    std::string operator()(const settings_action::PluginSettingChanged& a) const {
        return "PluginSettingChanged(" + in_quotes(a.plugin_id) + ", " + in_quotes(a.key) + ")";
    }
    std::string operator()(const settings_action::InstallPluginFile&) const { return "InstallPluginFile"; }
    std::string operator()(const settings_action::RemovePlugin& a) const { return "RemovePlugin(" + in_quotes(a.plugin_id) + ")"; }
    std::string operator()(const settings_action::ShowPluginReadme& a) const {
        return "ShowPluginReadme(" + in_quotes(a.plugin_id) + ")";
    }
    std::string operator()(const settings_action::OpenLogsFolder&) const { return "OpenLogsFolder"; }
    std::string operator()(const settings_action::OpenSettingsFolder&) const { return "OpenSettingsFolder"; }
    std::string operator()(const settings_action::Copy& a) const { return "Copy(" + in_quotes(a.text) + ")"; }
    std::string operator()(const settings_action::CheckForUpdates&) const { return "CheckForUpdates"; }
    std::string operator()(const settings_action::RestartToUpdate&) const { return "RestartToUpdate"; }
    std::string operator()(const settings_action::LinkPluginFolder&) const { return "LinkPluginFolder"; }
    std::string operator()(const settings_action::ReloadPlugin& a) const { return "ReloadPlugin(" + in_quotes(a.plugin_id) + ")"; }
};

constexpr std::string_view kDailyTemplateText =
    "# {{date:dddd, MMMM D, YYYY}}\n"
    "\n"
    "Yesterday: [[{{yesterday}}]] · Tomorrow: [[{{tomorrow}}]]\n"
    "\n"
    "## Tasks\n"
    "\n"
    "- [ ] \n"
    "\n"
    "## Notes\n"
    "\n";

// The settings window, made on fresh plugin lists the first time it is asked for.
SettingsPages& settings_pages(App& app) {
    RegionsState& state = regions_state(app);
    if (!state.settings_window) {
        SpanGuard span("open_settings");
        {
            SpanGuard plugins("open_settings: plugins");
            refresh_plugins(app);
        }
        SpanGuard pages("open_settings: pages");
        state.settings_window = std::make_unique<SettingsPages>(
            build_settings_pages(plugin_settings_pages(app, 0.0),
                                 PageMakers{.studio = make_studio_page, .plugins = make_plugins_page,
                                            .logs = make_logs_page},
                                 app.dev_mode_applied));
        plugin_table(app).settings_pages_stale = false;
    }
    return *state.settings_window;
}

// The plugin table changed while the window was open: its plugin pages follow.
void update_plugin_pages(App& app, double now) {
    PluginTable& table = plugin_table(app);
    if (!table.settings_pages_stale || !regions_state(app).settings_window) return;
    table.settings_pages_stale = false;
    update_settings_pages(*regions_state(app).settings_window, plugin_settings_pages(app, now));
}

void close_settings_window(App& app) {
    app.settings_window_open = false;
    app.focus_editor_request = true;
    regions_state(app).settings_window.reset();
    app.focus_editor_request = true;
}

// A folder of the configuration home in the file manager; nothing without a home.
void open_home_folder(App& app, std::string_view name, double now) {
    if (!app.config_home) return;
    const std::filesystem::path folder = *app.config_home / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (Result<void> opened = shell_of(app).open_file(folder, false); !opened)
        set_status(app, "Couldn't open the folder: " + opened.error(), now);
}

void create_daily_template(App& app, double now) {
    if (!app.vault_path || !app.fs) {
        set_status_str(app, "Open a vault to keep a daily note template in", now);
        return;
    }
    std::string_view wanted = app.settings.daily_template;
    if (wanted.empty()) wanted = "Templates/Daily";
    const std::filesystem::path path = note_path_in(*app.vault_path, wanted);
    if (!vault_path_of(app.fs->root(), path)) {
        set_status_str(app, "The daily note template has to be in the vault", now);
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        open_document(app, path, true, OpenOptions{}, now);
        return;
    }
    (void)create_and_open(app, path, kDailyTemplateText, false, now);
}

}  // namespace

std::string settings_action_text(const SettingsAction& action) { return std::visit(ActionText{}, action); }

std::optional<std::string> slow_settings_report(const SettingsAction& action, double ms, bool developer) {
    if (!developer || !(ms > kSlowSettingsActionMs)) return std::nullopt;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", ms);
    return "Slow in Settings: " + settings_action_text(action) + " took " + number + " ms";
}

void open_settings_window(App& app) {
    // The window takes the keyboard from whatever had it (the note's editor would otherwise
    // keep reading Escape and the arrows under it); the note takes it back when it closes.
    if (!app.settings_window_open)
        if (GuiContext* g = gui_if_any(); g && g->focused()) g->surrender_focus(*g->focused());
    app.settings_window_open = true;
}

bool open_settings_page(App& app, std::string_view page_path) {
    open_settings_window(app);
    return split_page_path(settings_pages(app), page_path);
}

void settings_page_actions(App& app, const SettingsAction& action, double now) {
    using namespace settings_action;
    // The vault's plugin flag is set there, and the running plugins are told below.
    if (std::holds_alternative<AllowPlugins>(action)) {
        (void)vault_settings_action(app, action, now);
    } else if (vault_settings_action(app, action, now) || look_settings_action(app, action, now)) {
        return;
    }
    if (const auto* url = std::get_if<OpenUrl>(&action)) {
        // Only web and mail addresses leave for the desktop; any other scheme could start a program.
        if (!is_web_or_mail(url->url)) {
            set_status_str(app, "Only web and mail addresses open from here", now);
            return;
        }
        if (Result<void> opened = shell_of(app).open_url(url->url); !opened)
            set_status(app, "Couldn't open the address: " + opened.error(), now);
    } else if (std::holds_alternative<Close>(action)) {
        if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput) {
            // A field being edited gives its text up first; the window closes a frame later.
            ImGui::ClearActiveID();
            regions_state(app).settings_close_after = ImGui::GetFrameCount();
            gui().request_repaint();
            return;
        }
        close_settings_window(app);
    } else if (std::holds_alternative<Changed>(action)) {
        persist_settings(app);
        set_log_level(log_level_of_detail(static_cast<int>(app.settings.log_detail)));
    } else if (const auto* run = std::get_if<Run>(&action)) {
        close_settings_window(app);
        run_window_command(app, commands::command_id(run->command), now);
    } else if (const auto* note = std::get_if<settings_action::OpenNote>(&action)) {
        close_settings_window(app);
        if (app.vault_path && vault::starts_with_components(note->path, *app.vault_path))
            open_document(app, note->path, true, OpenOptions{}, now);
    } else if (std::holds_alternative<CreateDailyTemplate>(action)) {
        close_settings_window(app);
        create_daily_template(app, now);
    } else if (const auto* copy = std::get_if<Copy>(&action)) {
        if (app.clipboard) app.clipboard->set_text(copy->text);
    } else if (std::holds_alternative<CopyIconNames>(action)) {
        if (!app.config_home) return;
        std::string names;
        for (std::int32_t i = 0; i < builtin_icon_count; ++i) names += std::string(icon_name(Icon(i))) + "\n";
        if (app.clipboard) app.clipboard->set_text(std::move(names));
        set_status_str(app, "Copied icon file names", now);
    } else if (std::holds_alternative<OpenThemesFolder>(action)) {
        open_home_folder(app, "themes", now);
    } else if (std::holds_alternative<OpenIconsFolder>(action)) {
        open_home_folder(app, "icons", now);
    } else if (std::holds_alternative<OpenPluginsFolder>(action)) {
        open_home_folder(app, "plugins", now);
    } else if (std::holds_alternative<OpenLogsFolder>(action)) {
        open_home_folder(app, "logs", now);
    } else if (std::holds_alternative<OpenSettingsFolder>(action)) {
        open_home_folder(app, "", now);
    } else if (std::holds_alternative<CheckForUpdates>(action)) {
        check_for_updates_now(app, now);
    } else if (std::holds_alternative<RestartToUpdate>(action)) {
        install_update_now(app, now);
    } else if (const auto* turn = std::get_if<SetPluginEnabled>(&action)) {
        switch_plugin(app, turn->plugin_id, turn->enabled, now);
    } else if (const auto* reload = std::get_if<ReloadPlugin>(&action)) {
        restart_plugin(app, reload->plugin_id);
    } else if (std::holds_alternative<AllowPlugins>(action) || std::holds_alternative<AllowPluginHere>(action)) {
        // Either way the running plugins get their grants as the open vault now gives them.
        if (const auto* here = std::get_if<AllowPluginHere>(&action)) {
            if (Result<void> written = allow_plugin_here(app, here->plugin_id, here->allow); !written)
                log_at(LogLevel::Warn, "tavrik_app",
                       "Couldn't write down which plugins this vault allows: " + written.error());
        } else {
            hand_plugins_their_grants(app);
        }
    } else if (const auto* changed = std::get_if<PluginSettingChanged>(&action)) {
        tell_setting_changed(app, changed->plugin_id, changed->key);
    } else if (std::holds_alternative<ReviewPlugin>(action) || std::holds_alternative<InstallPluginFile>(action)) {
        if (const auto* review = std::get_if<ReviewPlugin>(&action)) plugin_review_texts(app, review->plugin_id);
        else install_plugin_from_file(app, now);
    } else if (std::holds_alternative<RemovePlugin>(action) || std::holds_alternative<ShowPluginReadme>(action)) {
        if (const auto* remove = std::get_if<RemovePlugin>(&action)) {
            ask_to_remove_plugin(app, remove->plugin_id);
        } else if (const InstalledPlugin* plugin =
                       find_installed_plugin(plugin_table(app), std::get<ShowPluginReadme>(action).plugin_id);
                   plugin && plugin->readme) {
            const std::string name = std::get<PluginManifest>(plugin->loaded).name;
            close_settings_window(app);
            open_or_focus(app, *plugin->readme,
                          "Read me \u00b7 " + (name.empty() ? std::get<ShowPluginReadme>(action).plugin_id : name), now);
        }
    } else if (std::holds_alternative<LinkPluginFolder>(action)) {
        link_plugin_folder(app, now);
    } else {
        note_not_in_build("this settings action");
        set_status_str(app, "That isn't in this build yet", now);
    }
}

void run_settings_key_capture(App& app, GuiContext& gui) {
    if (!app.settings_window_open) return;
    std::optional<SettingsAction> answer = settings_pages(app).open_page().take_key(gui);
    if (answer && std::holds_alternative<settings_action::Changed>(*answer)) persist_settings(app);
}

void run_settings_stage(App& app, GuiContext& gui, double now) {
    SpanGuard span("show_settings");
    RegionsState& state = regions_state(app);
    if (!app.settings_window_open) state.settings_looks_read = false;
    if (app.settings_window_open) {
        // Coming back to the window, the plugin lists are read again: grants.toml may have
        // changed meanwhile. A preview keeps what it was started with.
        if (app.focused && !state.settings_had_focus && !app.preview_mode && state.settings_window) {
            SpanGuard span("focus: settings lists");
            refresh_plugins(app);
        }
        state.settings_had_focus = app.focused;
        update_plugin_pages(app, now);
        // The Appearance page lists what is on disk as the window opens.
        if (!state.settings_looks_read) {
            reload_app_looks(app);
            state.settings_looks_read = true;
        }
        std::vector<SettingsAction> gathered;
        PageContext context{app.settings, gathered, app.theme, app.face};
        context.vault_folder = app.vault_path;
        context.vault = open_vault_flags(app);
        context.dev_run = app.dev_mode_applied;
        context.version = std::string(kVersion);
        context.icon_packs = app.icon_packs;
        context.icon_packs_note = app.icon_pack_problems.value_or(std::string());
        context.theme_unsaved = app.theme_unsaved;
        for (FontFamilyEntry& family : font_family_list())
            context.font_families.push_back(FontOffer{std::move(family.name), family.monospaced});
        if (!app.spelling_language_list) {
            if (std::optional<SpellingLanguages> listed = spelling_languages()) {
                app.spelling_language_list = std::move(*listed);
            } else {
                spawn_dictionary_loader([waker = app.waker] {
                    if (waker) waker->wake();
                });
            }
        }
        if (app.spelling_language_list) {
            for (const auto& [tag, name] : *app.spelling_language_list) context.spell_languages.push_back(SpellLanguage{tag, name});
        }
        context.updater = update_card_info(state.update_checks, app.updater.get(), app.settings);
        // The keybindings page lists every built-in command.
        static const commands::CommandRegistry registry = commands::builtin_registry();
        context.commands = &registry;
        if (app.config_home) context.settings_file = *app.config_home / "settings";
        for (const ThemeEntry& entry : app.themes)
            context.themes.push_back(ThemeOffer{entry.id, entry.name, entry.bg, entry.chrome, entry.text, entry.accent, entry.dark});
        context.plugin_facts = &plugin_page_facts(app);
        std::vector<SettingsAction> actions;
        {
            SpanGuard drawn("settings: drawn");
            actions = show_settings(settings_pages(app), context, gui, gui.screen_size());
        }
        for (const SettingsAction& action : actions) {
            const auto started = std::chrono::steady_clock::now();
            {
                SpanGuard asked("settings: what it was asked");
                settings_page_actions(app, action, now);
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            if (app.dev_mode_applied && log_enabled(LogLevel::Warn)) {
                if (std::optional<std::string> report = slow_settings_report(action, ms, true))
                    log_at(LogLevel::Warn, "tavrik::perf", *report);
            }
        }
    }
    if (state.settings_close_after && *state.settings_close_after < ImGui::GetFrameCount()) {
        state.settings_close_after.reset();
        if (app.settings_window_open) {
            close_settings_window(app);
        } else {
            app.focus_editor_request = true;
        }
    }
}

}  // namespace tavrik
