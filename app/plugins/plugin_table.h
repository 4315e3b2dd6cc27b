#pragma once
// The application's record of plugins: the installed ones with their grants and vault
// allowances, the scripts running now (one `RunningScript` per plugin id), their event queues
// and what the pump keeps between frames. Owned by `App`, touched on the UI thread only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "app/plugins/board_card_kind.h"
#include "app/plugins/plugin_log.h"
#include "app/process/vault_state/zone_entry.h"
#include "app/plugins/plugin_looks_state.h"
#include "plugin/events/event_hub.h"
#include "plugin/grants.h"
#include "plugin/installed_plugins.h"
#include "plugin/vaults_list.h"
#include "script/surface_kind.h"
#include "ui/pages/plugins/plugin_facts.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/looks/onboarding/tool_registry.h"
#include "ui/shell/commands/plugin_section.h"
#include "script/runtime/script_thread.h"

namespace tavrik {

class WakePacer;

struct App;

// A plugin's paste as its worker read the clipboard, for the pump to log and answer.
struct ClipboardRead {
    std::string plugin;
    std::uint64_t serial = 0;
    Result<std::optional<std::string>> text = std::optional<std::string>{};
};

// The application's side of one running plugin script. Dropping it sends the script its stop
// message and lets the thread go without waiting.
struct RunningScript {
    script::ScriptHandle handle;
    std::string events_key;  // the id the plugin's event queue is kept under
    // Requests drained from the channel and not yet handled (the pump's frame budget ran out).
    std::vector<script::HostRequest> waiting;
    std::uint64_t waiting_bytes = 0;
};

// A zone a plugin opened for other plugins' items.
struct PluginZone {
    std::string plugin;
    std::string key;
    std::string title;
};

// The template functions one plugin answers under its template key.
struct TemplateNames {
    std::string owner;
    std::set<std::string, std::less<>> names;
};

// A plugin folder's name with the folder's modification time, none when unreadable.
using FolderStamp = std::pair<std::string, std::optional<std::int64_t>>;

// A kind of card a plugin shows for vault items, on the places its script named.
struct VaultCard {
    std::string plugin;
    std::string key;
    std::vector<std::string> shows_on;  // "note", "file", "folder"
};

struct PluginTable {
    // The plugins folder's entries in folder order, then the preview's plugins.
    std::vector<InstalledPlugin> installed_plugins;
    // The folders a preview was started with, read once at start-up; empty outside a preview.
    std::vector<InstalledPlugin> preview_plugins;
    // The preview was started with --trust: its plugins may reach the network, accounts, the
    // clipboard and links.
    bool preview_trust = false;
    // The plugins folder's entries as the last refresh found them.
    std::set<FolderStamp> folder_stamps;
    // The plugin table changed since the settings window's plugin pages were built.
    bool settings_pages_stale = false;
    // Moves on with every change of the installed plugins, their grants or the vaults list
    // (`plugin_table_changed`).
    std::uint64_t generation = 0;
    // What the Plugins page reads, and the generation its copy of the table was taken at.
    PluginFacts page_facts;
    std::optional<std::uint64_t> page_facts_generation;
    Grants grants;
    // Set where grants change; the frame then hands the running scripts their grants again.
    bool grants_changed = false;
    VaultsList vaults;
    EventHub events;
    std::map<std::string, RunningScript, std::less<>> running_scripts;
    // Paces the window's wakes for the scripts' requests; made with the first script.
    std::shared_ptr<WakePacer> wake_pacer;
    // The newest write time seen of each plugin's watched files; none when none exists.
    std::map<std::string, std::optional<std::int64_t>, std::less<>> plugin_change_stamps;
    double last_plugin_poll = 0;
    LogBuckets logs;
    // Pastes read on their workers, answered by the pump in the order they finish.
    std::pair<Sender<ClipboardRead>, Receiver<ClipboardRead>> clipboard_reads = make_channel<ClipboardRead>();
    // The plugin whose keys the editor hands over, when one took them.
    std::optional<std::string> key_taker;
    // Plugins that offered to name web addresses, in the order they offered.
    std::vector<std::string> title_plugins;
    // Zones in the order first opened; items plugins put into places, in the order first put.
    std::vector<PluginZone> plugin_zones;
    std::vector<ZoneEntry> place_items;
    bool places_changed = false;
    // The icon ids scripts registered, first registered first.
    std::vector<std::string> script_icon_ids;
    // The formatting bar's buttons plugins set, each with its plugin id, in the order first set.
    ToolItemRegistry formatting_bar_items;
    // The side panels scripts registered, and per plugin the surfaces it added, first added first.
    std::vector<PanelKind> panels;
    // Panels among them that the program draws itself instead of a script's view (the
    // preview's samples), by panel id; drawn inside the panel's scrolling region.
    std::map<std::string, std::function<void(App&)>, std::less<>> panel_drawers;
    std::map<std::string, std::vector<std::pair<script::PluginSurfaceKind, std::string>>, std::less<>> plugin_surfaces;
    // A panel or tab to open once its plugin adds it (a preview of one): the surface's kind and
    // its key or slash id. Cleared when it opens.
    std::optional<std::pair<script::PluginSurfaceKind, std::string>> pending_surface_open;
    // A preview's name to hand to one plugin (id, name) as soon as it is ready; emptied then.
    std::optional<std::pair<std::string, std::string>> demo_handover;
    // The sidebar sections scripts added ("plugin/key"), first added first.
    std::vector<commands::PluginSection> sidebar_sections;
    // Per template key ("tp.<key>.<name>" in a template), the plugin that claimed it and its names.
    std::map<std::string, TemplateNames, std::less<>> template_names;
    // The generation each "plugin id/language" block renderer shares with its plugin.
    std::map<std::string, std::shared_ptr<std::atomic<std::uint64_t>>, std::less<>> block_generations;
    // The kinds of board card plugins registered, in the order they were added.
    std::vector<BoardCardKind> board_card_kinds;
    // The cards plugins show for vault items, in the order they were added.
    std::vector<VaultCard> vault_cards;
    // Per plugin, the math macros its script defined: name to text.
    std::map<std::string, std::map<std::string, std::string>, std::less<>> math_macros;
    PluginLooksState looks;
    // Per plugin, when the last notice of a failed call was posted (frame clock), so there is
    // at most one a minute.
    std::map<std::string, double, std::less<>> failure_noticed_at;
    // Plugins the application stopped since they were last started, with the reason.
    std::map<std::string, std::string, std::less<>> stopped_plugins;
    // The errors of a script that didn't compile, as compile_errors_text gives them, until it
    // starts again.
    std::map<std::string, std::string, std::less<>> compile_errors;
    // The plugin the pump handed requests to last, so a frame's budget goes round in turn.
    std::string next_in_turn;
    // Sees every line written to a plugin's log, before the rate limit (tests).
    std::function<void(std::string_view plugin, int level, std::string_view text)> log_observer;
    // The clock the frame's share of time for requests is measured on.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

// The table, made on first use.
PluginTable& plugin_table(App& app);

// The installed plugin whose manifest loaded and has this id.
const InstalledPlugin* find_installed_plugin(const PluginTable& table, std::string_view id);
const PluginManifest* find_loaded_plugin(const PluginTable& table, std::string_view id);
// The manifest's name when the plugin is installed (even an empty one), else the id.
std::string plugin_display_name(const PluginTable& table, std::string_view id);

// Writes a line to the plugin's log: levels 0 error, 1 warn, 2 info, 3 debug, 4 trace.
void plugin_log(App& app, std::string_view plugin, int level, std::string_view text);

}  // namespace tavrik
