#pragma once
// The left column of a plugin's view: what it asks for or may do, the sites it names and how
// reaching them went this run, the local sockets it holds open (each can be hung up), and the
// looks it adds. It changes nothing but the socket registry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/manifest/plugin_manifest.h"
#include "plugin/net/session_registry.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct SiteEntry {
    std::string site;  // as the manifest writes it
    std::optional<std::string> description;
    bool local = false;
    friend bool operator==(const SiteEntry&, const SiteEntry&) = default;
};

std::vector<SiteEntry> site_descriptions(const std::vector<std::string>& sites);

Icon permission_icon(Permission permission);
// Permissions whose rows are tinted as a warning.
bool warning_permission(Permission permission);
// A permission row's title: the permission's description with the names the manifest lists
// for it; for net, a pointer to the sites listed below.
std::string permission_text(const PluginManifest& manifest, Permission permission);
// A site's use this run: "not reached yet", "once, 2 minutes ago", "5 times, the last failed …".
std::string site_use_text(const std::optional<SiteUse>& use, std::uint64_t now);
// "999 B", "1.5 kB", "2.5 MB".
std::string byte_count_text(std::uint64_t bytes);

struct PermissionsInputs {
    const PluginManifest& manifest;
    bool asks = false;  // an approval is pending
    const SiteRegistry& sites = site_registry();
    SocketRegistry& sockets = socket_registry();
    std::optional<std::uint64_t> now;  // Unix seconds; none reads the clock
};

void plugin_permissions_view(const KitContext& kit, const PermissionsInputs& inputs);

}  // namespace tavrik
