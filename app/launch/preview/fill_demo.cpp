#include "app/launch/preview/fill_demo.h"

#include <algorithm>

#include "app/launch/preview/sample_sync_view.h"
#include "app/plugins/approval_prompt.h"
#include "app/plugins/plugin_table.h"
#include "plugin/grants.h"
#include "plugin/installed_plugins.h"

#include "app/commands/runner/note_actions.h"
#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/release_notes.h"
#include "app/process/logging/not_in_build.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/launch/preview/bars_renderer.h"
#include "app/launch/preview/chart_icon.h"
#include "app/launch/preview/demo_panels.h"
#include "app/launch/preview/demo_syntax.h"
#include "app/launch/preview/sample_dashboard.h"
#include "app/launch/preview/sample_plugins.h"
#include "app/launch/preview/sample_update.h"
#include "app/process/record/app.h"
#include "app/frame/regions/settings_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/area/editors/dashboard.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "editor/code/code_highlighter.h"
#include "editor/code/language_registry.h"
#include "core/markdown/rules.h"
#include "app/commands/item_lists/plugin_places.h"
#include "core/history/history_store.h"
#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"
#include "ui/shell/notices/notice.h"
#include "ui/views/graph/graph_view.h"

namespace tavrik {
namespace {

void open_in_tab(App& app, const std::filesystem::path& path, double now) { open_document(app, path, true, {}, now); }

void open_every(App& app, const WrittenFiles& written, double now) {
    for (const std::filesystem::path& path : written) open_in_tab(app, path, now);
}

void open_last(App& app, const WrittenFiles& written, double now) {
    if (!written.empty()) open_in_tab(app, written.back(), now);
}

void post_sample_notices(App& app) {
    const NoticeSender sender = notice_center_handle(app.notices);
    post_notice(sender, Notice::info("Pulling the latest changes from the server.").with_heading("Syncing"));
    post_notice(sender, Notice::success("Published 3 notes.").with_action("Open settings", "settings"));
    post_notice(sender, Notice::warning("Couldn't reach the sync server; trying again in a minute."));
    post_notice(sender, Notice::error("Couldn't save \u201cUntitled.md\u201d: permission denied.").with_heading("Not saved"));
}

// The caret just after "Kindred" in its table cell, and the editor focused either way.
void place_table_caret(App& app) {
    if (app.current_note && *app.current_note < app.notes.size()) {
        Document& doc = app.notes[*app.current_note].editor.doc;
        const std::string text = doc.rope().to_string();
        const std::size_t at = text.find("Kindred |");
        if (at != std::string::npos) {
            doc.set_selection(Selection::caret(CharIdx(utf8_char_count(std::string_view(text).substr(0, at)) + 7)));
        }
    }
    app.focus_editor_request = true;
}

void open_history_compare(App& app, const PreviewScene& scene, const WrittenFiles& written) {
    if (!scene.compare || written.empty() || !app.vault_path || !app.fs) return;
    HistoryStore store = HistoryStore::open(app.fs, app.device_id.empty() ? "preview" : app.device_id);
    const std::filesystem::path& note = written.back();
    std::string vault_path = note.lexically_relative(*app.vault_path).generic_string();
    if (vault_path.empty() || vault_path.starts_with("..")) vault_path = note.generic_string();
    const std::vector<VersionEntry> versions = store.list_versions(vault_path);
    const std::optional<std::size_t> index = history_compare_index(versions.size(), scene.now);
    if (!index) return;
    VersionCompare compare;
    compare.note = note;
    compare.time = versions[*index].time;
    compare.object = versions[*index].object;
    compare.mode = scene.now ? CompareMode::AgainstNow : CompareMode::AgainstBefore;
    app.version_compare = std::move(compare);
}

// The other open note goes beside the drawing, so the drawing and the note that embeds it stand
// side by side; nothing happens unless both share the drawing's group.
void split_with_other_note(App& app, TabId drawing, double now) {
    const std::optional<GroupId> group = group_of_tab(app.groups, drawing);
    if (!group) return;
    for (const OpenNote& note : app.notes) {
        if (group_of_tab(app.groups, note.tab_id) != group) continue;
        split_with_tab(app, note.tab_id, false, now);
        return;
    }
}

// The connect dialog holding a sample server's answers: at the signing-in step, or with the
// flag at the vault-picking step with three shared vaults.
void show_sample_connect(App& app, bool vaults) {
    dialog_kind::Connect connect;
    ConnectForm& form = *connect.form;
    form.address = "https://notes.lakeside.example";
    form.server = form.address;
    form.info = ServerInfo{"Lakeside Studio", ""};
    form.name = "mira@lakeside.example";
    form.step = ConnectStep::Who;
    if (vaults) {
        form.step = ConnectStep::Vaults;
        form.vaults = {sample_vault_entry("eng", "Engineering", VaultRole::Editor, 1204, "Specs and runbooks"),
                       sample_vault_entry("hb", "Handbook", VaultRole::Admin, 86, "How we work"),
                       sample_vault_entry("hr", "People", VaultRole::Reader, 88, std::nullopt)};
    }
    app.pending_dialog = std::move(connect);
}

// The demo's inline syntaxes (the "@[name]" mention marker, then the "{{today}}" placeholder)
// and its "ledger" code language, as a plugin named "demo" would add them.
void register_demo_syntax(App& app) {
    SyntaxRuleRegistry& rules = plugin_table(app).looks.parse_options;
    register_syntax_rule(rules, demo_syntax_rule("demo/mention", "@[", "]", "accent_soft"));
    register_syntax_rule(rules, std::make_shared<TodaySyntax>());
    // A name another language holds already is refused; the sample goes without it then.
    if (app.highlighter) (void)register_plugin_language(app.highlighter->registry(), kDemoPlugin, ledger_language());
}

// The "Pinned" sidebar section: the written files under "Notes", shown open, and "Settings".
void add_pinned_section(App& app, const WrittenFiles& written) {
    constexpr std::string_view kPinned = "demo.pinned";
    if (!insert_sidebar_section(app, kPinned, "Pinned")) return;
    (void)commands::set_section_items(plugin_table(app).sidebar_sections, kPinned, pinned_section_items(written));
    regions_state(app).sidebar.expanded_groups.insert(std::string(kPinned) + "/notes");
}

// The plugins page of the settings with an approval prompt over it: everything the installed
// plugin asks (the one with that id, else the first), as if it had never been approved. Without
// a plugin that loads, the sample plugins stand in and the sample sync plugin's first run is asked.
void show_plugin_review(App& app, const std::optional<std::string>& id) {
    open_settings_window(app);
    PluginTable& table = plugin_table(app);
    std::optional<PluginManifest> manifest;
    for (const InstalledPlugin& plugin : table.installed_plugins) {
        // A folder whose manifest didn't load goes by its name.
        const auto* loaded = std::get_if<PluginManifest>(&plugin.loaded);
        if (id && (loaded ? loaded->id : plugin.path.filename().string()) != *id) continue;
        if (loaded) manifest = *loaded;
        break;
    }
    if (!manifest) table.installed_plugins = sample_plugins();
    (void)open_settings_page(app, "plugins");
    if (manifest) {
        if (const std::optional<PendingApproval> everything = full_approval(*manifest))
            plugin_trust_lines(app, table.installed_plugins, *manifest, *everything);
        return;
    }
    const PluginManifest sample = sample_sync_manifest();
    std::vector<PluginManifest> heard;
    for (const InstalledPlugin& plugin : table.installed_plugins)
        if (const auto* loaded = std::get_if<PluginManifest>(&plugin.loaded);
            loaded && std::find(sample.heard.begin(), sample.heard.end(), loaded->id) != sample.heard.end())
            heard.push_back(*loaded);
    if (const std::optional<PendingApproval> pending = pending_approval(Grants{}, sample))
        app.pending_dialog = plugin_asks_dialog(
            sample.id,
            permission_prompt_lines(sample, *pending, "signed, and only its own keys can sign its updates", heard));
}

// The sample dashboard as a view of its own, with its open command, opened in a tab.
void open_sample_dashboard(App& app, double now) {
    register_chart_icon();
    register_view_kind(app.view_kinds, kSampleDashboardView, "Sample dashboard",
                       [](std::string_view) { return std::make_unique<SampleDashboard>(); });
    register_command(app.registry,
                     extra_command_from_strs(view_open_command(kSampleDashboardView), "Open", "Sample dashboard"));
    open_plugin_view(app, kSampleDashboardView, now);
    add_zone_entry(app, title_bar_entry("titlebar/left", "today", "Today's note", "calendar"));
    add_zone_entry(app, title_bar_entry("titlebar/right", "sync", "Sync now", "clock"));
}

}  // namespace

ZoneEntry title_bar_entry(std::string_view place, std::string_view key, std::string_view title,
                          std::string_view icon) {
    return ZoneEntry{"demo", std::string(key), std::string(title), std::string(place), std::nullopt, std::string(icon)};
}

bool page_shows_logs(std::string_view page) {
    return page == "logs" || (page.size() >= 7 && page.starts_with("plugins"));
}

RemoteVaultInfo sample_vault_entry(std::string_view id, std::string_view name, VaultRole role, std::uint64_t pages,
                                   std::optional<std::string_view> description) {
    static constexpr std::string_view kRoles[] = {"reader", "commenter", "editor", "admin"};
    return {std::string(id), std::string(name), std::string(kRoles[static_cast<std::size_t>(role)]), pages,
            std::string(description.value_or(""))};
}

std::optional<std::size_t> history_compare_index(std::size_t versions, bool now) {
    if (versions == 0) return std::nullopt;
    if (now) return versions - 1;
    return versions >= 3 ? versions - 3 : 0;
}

void fill_demo(App& app, const std::optional<PreviewScene>& scene, const WrittenFiles& written, double now) {
    if (!scene) return;
    register_diagram_renderer(*app.diagrams, std::make_shared<BarsRenderer>());
    switch (scene->kind) {
        case SceneKind::Empty:
        case SceneKind::EmptyVault:
        case SceneKind::Welcome:  // the tour opens while the record is built
            return;
        case SceneKind::Settings:
            if (scene->text) {
                if (*scene->text == "keybindings") register_sample_commands(app.registry);
                if (page_shows_logs(*scene->text)) log_sample_lines();
            }
            open_settings_window(app);
            // No plugin is installed: the plugin pages show the sample sync plugin's site uses.
            if (scene->text && scene->text->size() >= 7 && scene->text->starts_with("plugins") &&
                plugin_table(app).installed_plugins.empty())
                record_sample_site_uses();
            if (scene->text) (void)open_settings_page(app, *scene->text);
            return;
        case SceneKind::PluginReview: show_plugin_review(app, scene->text); return;
        case SceneKind::PluginPage: open_settings_window(app); return;
        case SceneKind::Palette:
            open_last(app, written, now);
            app.palette = PaletteState{};
            return;
        case SceneKind::Notices: post_sample_notices(app); return;
        case SceneKind::Dashboard: open_sample_dashboard(app, now); return;
        case SceneKind::Properties:
            open_every(app, written, now);
            app.shown_panel = "properties";
            return;
        case SceneKind::Markdown:
            register_demo_syntax(app);
            register_demo_panels(app, {"demo.info"});
            app.shown_panel = "demo.info";
            add_pinned_section(app, written);
            open_every(app, written, now);
            return;
        case SceneKind::Math:
        case SceneKind::Toggles: open_every(app, written, now); return;
        case SceneKind::Drawing:
            open_every(app, written, now);
            if (!app.drawings.empty()) split_with_other_note(app, app.drawings.back().tab_id, now);
            return;
        case SceneKind::ReleaseNotes: show_release_notes(app, now); return;
        case SceneKind::Connect: show_sample_connect(app, scene->vaults); return;
        case SceneKind::Table:
            open_every(app, written, now);
            place_table_caret(app);
            return;
        case SceneKind::Template:
            if (written.size() != 2) return;
            open_in_tab(app, written.front(), now);
            if (app.current_note && *app.current_note < app.notes.size()) {
                start_template(app, written[1], template_target::OpenTab{app.notes[*app.current_note].tab_id},
                               std::nullopt, now);
            }
            return;
        case SceneKind::Canvas:
            for (const std::filesystem::path& path : written) {
                if (mdtext::equals_ignore_ascii_case(path.extension().string(), ".canvas")) open_in_tab(app, path, now);
            }
            return;
        case SceneKind::Tabs:
            open_every(app, written, now);
            app.tab_list = TabListState{};
            app.tab_list->group = app.groups.focused;
            app.tab_list->opened_at = now;
            return;
        case SceneKind::History:
            open_every(app, written, now);
            app.shown_panel = "history";
            open_history_compare(app, *scene, written);
            return;
        case SceneKind::Timings:
            app.dev_mode = true;
            app.frame_timings_shown = true;
            open_last(app, written, now);
            return;
        case SceneKind::Panels:
            register_demo_panels(app, {"demo.info", "demo.goals", "demo.tasks", kSampleSyncPanel});
            show_sample_sync_view(app);
            add_sample_status_item(app.status_bar_items);
            open_last(app, written, now);
            app.shown_panel = scene->text == "goals"   ? "demo.goals"
                             : scene->text == "tasks" ? "demo.tasks"
                             : scene->text == "sync"  ? std::string(kSampleSyncPanel)
                                                      : "demo.info";
            return;
        // The plugin's panel, tab or preview opens once its script adds it or is ready.
        case SceneKind::Panel:
        case SceneKind::View:
            if (scene->text) {
                const auto kind = scene->kind == SceneKind::Panel ? script::PluginSurfaceKind::Panel
                                                                  : script::PluginSurfaceKind::Tab;
                plugin_table(app).pending_surface_open = std::pair{kind, *scene->text};
            }
            if (scene->kind == SceneKind::Panel) open_last(app, written, now);
            return;
        case SceneKind::Plugin:
            plugin_table(app).demo_handover = std::pair{scene->plugin, scene->name};
            open_last(app, written, now);
            return;
        case SceneKind::Update:
            fill_demo_updates(app);
            if (scene->settings) (void)open_settings_page(app, "general");
            return;
        default: return;
    }
}

}  // namespace tavrik
