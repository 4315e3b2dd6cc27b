#pragma once
// The application's plugin state as the plugin pages read it each frame. The application
// owns it; the pages never change it, they push requests instead.

#include <map>
#include <string>
#include <vector>

#include "perf/script_timing.h"
#include "plugin/grants.h"
#include "plugin/installed_plugins.h"
#include "plugin/vaults_list.h"
#include "ui/shell/status/log_texts.h"

namespace tavrik {

// One running script's figures, for its plugin's detail and the performance view.
struct PluginScriptStats {
    TimingStats summary;
    double compile_ms = 0.0;
    std::vector<ScriptTiming> timings;
};

struct PluginFacts {
    std::vector<InstalledPlugin> installed;  // in the application's order
    Grants grants;
    VaultsList vaults;
    std::string vault_id;        // empty when no vault is open
    bool vault_guarded = false;  // the open vault keeps its notes from plugins it has not let in
    bool vault_admits_all = false;
    bool developer_view = false;  // developer mode: script times and the Performance view
    std::map<std::string, PluginScriptStats, std::less<>> scripts;  // by plugin id
    // Plugins tavrik stopped since they last started (a loop, a flood, failing calls): the reason.
    std::map<std::string, std::string, std::less<>> stopped;
    // What a stopped plugin's page shows under the reason: its script's compile errors.
    std::map<std::string, std::string, std::less<>> stop_details;
};

// The key every action carries: the plugin folder's name.
std::string plugin_key(const InstalledPlugin& plugin);
// The manifest, or null when the plugin can't load.
const PluginManifest* loaded_manifest(const InstalledPlugin& plugin);

}  // namespace tavrik
