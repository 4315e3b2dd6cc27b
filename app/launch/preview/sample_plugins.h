#pragma once
// The demo's own sample plugins, commands and log lines for the preview scenes that need
// something to show: made in memory for the preview window, never written.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plugin/installed_plugins.h"
#include "ui/shell/status/status_items.h"

namespace tavrik {

class SiteRegistry;
struct UiRegistry;

inline constexpr std::string_view kSampleApiHost = "api.wenmo.example";
inline constexpr std::string_view kSampleFileHost = "files.wenmo.example";

// The checked manifest of the sample sync plugin; a manifest that fails the check is a
// programming fault.
PluginManifest sample_sync_manifest();
// The two sample installed plugins: wenmo.sync (signed) and wenmo.tasks (linked from a
// development folder).
std::vector<InstalledPlugin> sample_plugins();
// Three extra commands of the plugin "demo" in the group "Demo", replacing any of the same id.
void register_sample_commands(UiRegistry& registry);
// The demo's two status items: the goal as a live source, then the fixed "Synced" item,
// replacing an earlier item of "demo" with its key.
void add_sample_status_item(StatusItems& store);

// The sample sync plugin's four site uses, timed back from `now` (Unix seconds).
void record_sample_site_uses(SiteRegistry& registry, std::uint64_t now);
// The same into the session's registry, timed from the clock read once.
void record_sample_site_uses();

// Nine sample log events, each through the logging framework like any other.
void log_sample_lines();

}  // namespace tavrik
