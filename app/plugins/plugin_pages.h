#pragma once
// The settings window's pages of plugins: one for each approved, turned-on plugin whose manifest
// declares settings, its values in the plugin's store.toml.

#include <memory>
#include <vector>

#include "ui/pages/plugins/plugin_facts.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

struct App;

// In the order of the plugin table; empty without a configuration home. Secret fields use the
// keychain (its pending message goes to the status line) unless this is a preview or no page
// has a secret setting: then one fresh in-memory store serves every page.
std::vector<std::unique_ptr<SettingsPage>> plugin_settings_pages(App& app, double now);

// What the Plugins page shows of the table this frame: the installed plugins, their grants, the
// vaults list (copied again only when the table's generation moved on) and whether the open
// vault keeps its notes from plugins it has not let in.
const PluginFacts& plugin_page_facts(App& app);

}  // namespace tavrik
