#include "app/plugins/host_requests.h"

#include <algorithm>
#include <string>

#include "app/commands/runner/note_commands.h"
#include "app/frame/plugin_bridge/board_asks.h"
#include "app/plugins/compile_errors.h"
#include "app/frame/plugin_bridge/clipboard_paste.h"
#include "app/frame/plugin_bridge/file_pickers.h"
#include "app/frame/plugin_bridge/own_files.h"
#include "app/frame/plugin_bridge/plugin_dialog_queue.h"
#include "app/frame/plugin_bridge/plugin_looks.h"
#include "app/frame/plugin_bridge/plugin_asks.h"
#include "app/frame/plugin_bridge/plugin_sounds.h"
#include "app/frame/plugin_bridge/script_requests.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/plugins/plugin_diagrams.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/plugin_delivery.h"
#include "app/plugins/plugin_icons_from_scripts.h"
#include "app/plugins/plugin_items.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_shares.h"
#include "app/plugins/plugin_surfaces.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_templates.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/script_start.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "shared/utf8.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {

namespace {

namespace req = script::req;

// Where an address leads, for the log: the host, or "a mail address".
std::string address_place(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return "a mail address";
    std::string_view rest = url.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

// Carries out the pending open of a surface that was waiting for this one to be added.
void open_pending_surface(App& app, std::string_view plugin, const req::AddSurface& added, double now) {
    PluginTable& table = plugin_table(app);
    if (!table.pending_surface_open || table.pending_surface_open->first != added.surface) return;
    const std::string slash = std::string(plugin) + "/" + added.key;
    const std::string& wanted = table.pending_surface_open->second;
    if (wanted != added.key && wanted != slash) return;
    table.pending_surface_open.reset();
    if (added.surface == script::PluginSurfaceKind::Panel)
        app.shown_panel = slash;
    else if (added.surface == script::PluginSurfaceKind::Tab)
        open_plugin_view(app, "plugin." + std::string(plugin) + "." + added.key, now);
}

void answer_ask(App& app, std::string_view plugin, const req::Ask& ask, double now) {
    std::optional<script::AskAnswer> refused = refuse_request(app, plugin, ask.question);
    // The pickers wait for the user on a worker of their own, which answers the script.
    if (!refused && start_picker_ask(app, plugin, ask.question, ask.serial)) return;
    // So does a paste: the clipboard's owner may be slow to answer.
    if (!refused && start_paste_ask(app, plugin, ask.question, ask.serial)) return;
    script::AskAnswer answer = refused ? std::move(*refused) : answer_plugin_ask(app, plugin, ask.question, now);
    PluginTable& table = plugin_table(app);
    // A script stopped while its ask waited gets no answer.
    if (auto running = table.running_scripts.find(plugin); running != table.running_scripts.end())
        script::answer_ask(running->second.handle, ask.serial, std::move(answer));
}

Result<void> subscribe(App& app, std::string_view plugin, const std::string& event) {
    PermissionSet held;
    if (const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin))
        held = held_permissions(effective_grant(app, *manifest));
    if (Result<void> heard = subscribe_event(plugin_table(app).events, std::string(plugin), event, held); !heard)
        plugin_log(app, plugin, 0, heard.error());
    return {};
}

void post_plugin_notice(App& app, std::string_view plugin, const std::string& text, script::NoticeKind kind) {
    Notice notice = Notice::info(text);
    notice.kind = static_cast<NoticeKind>(kind);
    notice.heading = plugin_display_name(plugin_table(app), plugin);
    post_notice(app.notices.sender, std::move(notice));
}

Result<void> open_link(App& app, std::string_view plugin, const std::string& url) {
    if (!plugin_has_permission(app, plugin, Permission::LinksOpen)) return {};
    if (is_web_or_mail(url)) {
        plugin_log(app, plugin, 2, "Opened " + address_place(url));
        return shell_of(app).open_url(url);
    }
    // Files go through their own program check, never as an address.
    if (!has_url_scheme(url) || url_scheme(url) == "file")
        return make_error("Didn't open " + url + ": plugins open only addresses");
    // Another scheme starts whatever program claims it: the person is asked first.
    if (app.pending_dialog) return make_error("Didn't open " + url + ": another question is open");
    plugin_log(app, plugin, 2, "Asked to open " + url);
    app.pending_dialog = dialog_kind::OpenOutside{url, false};
    return {};
}

Result<void> set_status_item(App& app, std::string_view plugin, const req::SetStatusItem& set) {
    const std::string id = std::string(plugin) + "/" + set.key;
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    if (!manifest || !set.item) {
        remove_status_item(app.status_bar_items, plugin, id);
        return {};
    }
    MadeStatusItem made = make_status_item(*manifest, id, *set.item);
    upsert_status_item(app.status_bar_items, plugin, std::move(made.item));
    if (made.warning) return make_error(std::move(*made.warning));
    return {};
}

Result<void> set_tool_item(App& app, std::string_view plugin, const req::SetToolItem& set) {
    const std::string id = std::string(plugin) + "/" + set.key;
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    if (!manifest || !set.button) {
        remove_plugin_tool(table.formatting_bar_items, plugin, id);
        return {};
    }
    MadeToolItem made = make_tool_item(*manifest, id, *set.button);
    put_plugin_tool(table.formatting_bar_items, plugin, std::move(made.item));
    if (made.warning) return make_error(std::move(*made.warning));
    return {};
}

// An error line as the notice shows it. The compiler's diagnostics (headlines, each with a
// drawing of its line) become their headlines, the first few of many, which the plugin's page
// also shows while it is stopped.
std::string shown_error_text(PluginTable& table, std::string_view plugin, const std::string& text) {
    const std::vector<std::string> headlines = compile_error_headlines(text);
    if (headlines.empty() || std::count(text.begin(), text.end(), '\n') < static_cast<std::ptrdiff_t>(headlines.size()))
        return text;
    std::string shown = compile_errors_text(headlines);
    table.compile_errors.insert_or_assign(std::string(plugin), shown);
    return shown;
}

Result<void> sign_in(App& app, std::string_view plugin, const req::SignIn& sign) {
    if (!plugin_has_permission(app, plugin, Permission::Accounts)) return {};
    if (url_scheme(sign.address) != "http" && url_scheme(sign.address) != "https")
        return make_error("Didn't open " + sign.address + ": signing in goes through a web address");
    if (Result<void> opened = shell_of(app).open_url(sign.address); !opened) return opened;
    Notice notice = Notice::info("Finish signing in to " + sign.account + " in your browser.");
    notice.heading = plugin_display_name(plugin_table(app), plugin);
    post_notice(app.notices.sender, std::move(notice));
    return {};
}

}  // namespace

Result<void> handle_host_request(App& app, std::string_view plugin, const script::HostRequest& request, double now) {
    if (handle_view_request(app, plugin, request)) return {};
    PluginTable& table = plugin_table(app);
    return std::visit(
        [&](const auto& r) -> Result<void> {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, req::Ask>) {
                answer_ask(app, plugin, r, now);
            } else if constexpr (std::is_same_v<R, req::Hear>) {
                return subscribe(app, plugin, r.event);
            } else if constexpr (std::is_same_v<R, req::StopHearing>) {
                unsubscribe_event(table.events, std::string(plugin), r.event);
            } else if constexpr (std::is_same_v<R, req::LogLine>) {
                plugin_log(app, plugin, 3 - static_cast<int>(r.level), r.text);
            } else if constexpr (std::is_same_v<R, req::ErrorLine>) {
                plugin_log(app, plugin, 0, r.text);
                notice_plugin_failure(app, plugin, shown_error_text(table, plugin, r.text), now);
            } else if constexpr (std::is_same_v<R, req::Stopped>) {
                if (table.running_scripts.contains(plugin)) stop_plugin_for(app, plugin, r.reason, now);
                // A stopped script's math macros go with it.
                if (auto had = table.math_macros.find(plugin); had != table.math_macros.end()) {
                    table.math_macros.erase(had);
                    rebuild_math_macros(app);
                }
            } else if constexpr (std::is_same_v<R, req::DrawBlocks>) {
                plugin_log(app, plugin, 3, "Draws ```" + r.language + " blocks");
                add_plugin_block_language(app, plugin, r.language);
            } else if constexpr (std::is_same_v<R, req::RefreshBlocks>) {
                refresh_plugin_blocks(app, plugin, r.language);
            } else if constexpr (std::is_same_v<R, req::TakeKeys>) {
                const bool may = plugin_has_permission(app, plugin, Permission::KeysTake) &&
                                 plugin_has_permission(app, plugin, Permission::Keys) &&
                                 plugin_has_permission(app, plugin, Permission::KeysWhich);
                if (r.on && may)
                    table.key_taker = std::string(plugin);
                else if (table.key_taker == plugin)
                    table.key_taker.reset();
            } else if constexpr (std::is_same_v<R, req::OfferTitles>) {
                if (plugin_has_permission(app, plugin, Permission::Net) &&
                    std::find(table.title_plugins.begin(), table.title_plugins.end(), plugin) == table.title_plugins.end())
                    table.title_plugins.emplace_back(plugin);
            } else if constexpr (std::is_same_v<R, req::PostNotice>) {
                if (plugin_has_permission(app, plugin, Permission::Notify)) post_plugin_notice(app, plugin, r.text, r.kind);
            } else if constexpr (std::is_same_v<R, req::RunCommand>) {
                return run_command_for_plugin(app, plugin, r.command);
            } else if constexpr (std::is_same_v<R, req::AddCommand>) {
                return add_plugin_command(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::RemoveCommand>) {
                remove_plugin_command(app, plugin, r.key);
            } else if constexpr (std::is_same_v<R, req::OpenTab>) {
                if (plugin_has_permission(app, plugin, Permission::Ui)) open_plugin_view(app, plugin_command_id(plugin, r.key), now);
            } else if constexpr (std::is_same_v<R, req::SignIn>) {
                return sign_in(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::CopyText>) {
                if (!plugin_has_permission(app, plugin, Permission::ClipboardWrite)) return {};
                plugin_log(app, plugin, 2, "Copied " + std::to_string(utf8_char_count(r.text)) + " characters");
                if (app.clipboard) app.clipboard->set_text(r.text);
            } else if constexpr (std::is_same_v<R, req::OpenLink>) {
                return open_link(app, plugin, r.url);
            } else if constexpr (std::is_same_v<R, req::OpenOwnFile> || std::is_same_v<R, req::ShowOwnFile>) {
                return plugin_files_request(app, plugin, r.path.string(), std::is_same_v<R, req::ShowOwnFile>, now);
            } else if constexpr (std::is_same_v<R, req::ShareValue>) {
                share_with_plugins(app, plugin, r.name, r.value);
            } else if constexpr (std::is_same_v<R, req::OpenDialog>) {
                return queue_plugin_dialog(app, plugin, r, now);
            } else if constexpr (std::is_same_v<R, req::CloseDialog>) {
                close_plugin_dialog(app.plugin_dialogs, plugin, r.dialog);
            } else if constexpr (std::is_same_v<R, req::AddSurface> || std::is_same_v<R, req::RemoveSurface>) {
                if constexpr (std::is_same_v<R, req::AddSurface>) {
                    if (plugin_has_permission(app, plugin, Permission::Ui)) {
                        register_plugin_surface(app, plugin, r.surface, r.key, r.title, r.icon, r.wide);
                        open_pending_surface(app, plugin, r, now);
                    }
                } else {
                    remove_plugin_surface(app, plugin, r.surface, r.key);
                }
            } else if constexpr (std::is_same_v<R, req::SectionItems>) {
                set_plugin_section_items(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::SectionDrops>) {
                set_plugin_section_drops(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::TemplateName>) {
                add_template_name(app, plugin, r.name);
            } else if constexpr (std::is_same_v<R, req::TemplateAnswer>) {
                take_template_answer(app, plugin, static_cast<std::uint64_t>(r.serial), r.answer, now);
            } else if constexpr (std::is_same_v<R, req::ShowPanel>) {
                const std::string id = std::string(plugin) + "/" + r.key;
                const std::vector<PanelKind>& panels = plugin_panels(app);
                if (plugin_has_permission(app, plugin, Permission::Ui) &&
                    std::any_of(panels.begin(), panels.end(), [&](const PanelKind& p) { return p.id == id; }))
                    app.shown_panel = id;
            } else if constexpr (std::is_same_v<R, req::IconImage>) {
                return set_script_icon(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::IconDrawing>) {
                return draw_script_icon(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::SetToolItem>) {
                return set_tool_item(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::SetStatusItem>) {
                return set_status_item(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::OpenZone>) {
                open_plugin_zone(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::CloseZone>) {
                close_plugin_zone(app, plugin, r.name);
            } else if constexpr (std::is_same_v<R, req::RunZoneEntry>) {
                run_zone_entry(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::PutPlaceItem>) {
                return put_place_item(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::RemovePlaceItem>) {
                remove_place_item(app, plugin, r.place, r.key);
            } else if constexpr (std::is_same_v<R, req::Sound>) {
                handle_plugin_sound(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::AddBoardCardKind>) {
                if (plugin_has_permission(app, plugin, Permission::Ui) &&
                    plugin_has_permission(app, plugin, Permission::NotesRead))
                    register_board_card_kind(app, BoardCardKind{std::string(plugin), r.key, r.title, r.icon, r.data,
                                                                static_cast<float>(r.width), static_cast<float>(r.height),
                                                                resolve_plugin_icon(plugin, r.icon.value_or("plugin"))});
            } else if constexpr (std::is_same_v<R, req::RemoveBoardCardKind>) {
                unregister_board_card_kind(app, plugin, r.key);
            } else if constexpr (std::is_same_v<R, req::AddVaultCard>) {
                add_vault_card(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::RemoveVaultCard>) {
                remove_vault_card(app, plugin, r.key);
            } else if constexpr (std::is_same_v<R, req::PanelBadge>) {
                set_plugin_panel_badge(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::MathMacro>) {
                define_script_math_macro(app, plugin, r);
            } else if constexpr (std::is_same_v<R, req::LinkTitle>) {
                if (r.serial >= 0) take_plugin_link_title(app, plugin, static_cast<std::uint64_t>(r.serial), r.title);
            } else {
                // Views, refreshes and suggestions went to handle_view_request above.
                static_assert(std::is_same_v<R, req::BuiltView> || std::is_same_v<R, req::RefreshView> ||
                              std::is_same_v<R, req::Suggestions>);
            }
            return {};
        },
        request);
}

Result<void> stop_plugin(App& app, std::string_view plugin) {
    stop_plugin_script(app, plugin);
    return {};
}

}  // namespace tavrik
