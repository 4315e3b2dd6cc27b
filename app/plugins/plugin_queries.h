#pragma once
// Questions the plugin bridge asks over the installed plugins, their menu items and stamps:
// which manifests loaded, who hears whom, which items a zone shows, which plugins the pump's
// folder check looks at.

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/plugins/plugin_looks_state.h"
#include "app/process/area_state/plugin_dialogs.h"
#include "core/value/value.h"
#include "plugin/grants.h"
#include "plugin/installed_plugins.h"

namespace tavrik {

// The manifests that passed their check, in list order.
std::vector<PluginManifest> plugin_manifests_of(std::vector<InstalledPlugin> plugins);

// Of the running plugins' ids, in order, those a share of `sender` goes to: not the sender, and
// the first loaded plugin with that id lists the sender among those it hears (exactly) and
// holds the permission to hear plugins, as `holds_hear` answers for it.
std::vector<std::string> plugins_hearing(std::string_view sender, const std::vector<std::string>& running,
                                         const std::vector<InstalledPlugin>& plugins,
                                         const std::function<bool(std::string_view)>& holds_hear);

// The plugin is loaded (one of `loaded`) and its grant both gives it and holds back from it
// notes.read or editor: the open vault does not let it in. False for a plugin not loaded.
bool plugin_held_back(const std::vector<EffectiveGrant>& loaded, std::string_view plugin);

// A plugin's item for a context menu.
struct PluginMenuTarget {
    std::string plugin;
    std::string zone;
    std::string target;
};
// The item is the wanted plugin's for the zone, for one of the targets when a list is given
// (an empty list takes none), and its plugin is not held back from the open vault's notes or
// editor. The sidebar's section-item menus gather their plugin entries with it.
bool menu_item_applies(const PluginMenuTarget& item, std::string_view plugin, std::string_view zone,
                       const std::optional<std::vector<std::string>>& targets, bool plugin_has_editor_grant);

// The pump's folder check looks at plugins linked from a folder being worked on, and at
// running ones.
bool pump_watches(const InstalledPlugin& plugin, const std::set<std::string>& running);

// A running plugin that hears `approved` and whose own grant now lacks something its manifest
// asks for: it is stopped until the user reviews it, since what it hears can do more now.
bool held_back_hearer(const PluginManifest& manifest, std::string_view approved, bool running, const Grants& grants);

// Puts each (name, value) into the object a plugin's menu item gets as its target, in order; a
// name already there takes the new value. A target that is not an object becomes one.
void extend_target_fields(PlainData& target, std::vector<std::pair<std::string, PlainData>> fields);

// A plugin may have at most this many dialogs waiting; a request past them is not opened.
inline constexpr std::size_t kPluginDialogsWaiting = 3;
// How many of the queued dialogs the plugin opened.
std::size_t plugin_dialog_count(const std::deque<PluginDialog>& queue, std::string_view plugin);
// Takes out the plugin's dialogs with that number; other plugins' and the order stay.
void close_plugin_dialog(std::deque<PluginDialog>& queue, std::string_view plugin, std::uint64_t number);
// Takes out every dialog of the plugin (stopped or removed).
void forget_plugin_dialogs(std::deque<PluginDialog>& queue, std::string_view plugin);

// Appends one stamp per library item, in order, each marked with the plugin's name.
void stamps_of_plugin(std::vector<DrawingLibraryItem> items, std::string_view plugin,
                      std::vector<PluginStamp>& stamps);

}  // namespace tavrik
