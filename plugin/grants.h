#pragma once
// What plugins may do: what a manifest asks beyond the user's approval, recording an
// approval, the signer keys pinned for updates, and the checks a running plugin's requests
// go through. All work on a Grants the caller owns; load_grants and save_grants read and
// write grants.toml.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/grants_file.h"
#include "plugin/manifest/permission.h"
#include "plugin/manifest/plugin_manifest.h"
#include "plugin/net/sites.h"
#include "plugin/net/sockets.h"
#include "shared/result.h"

namespace tavrik {

// A heard plugin's approved permissions this plugin isn't yet approved to hear.
struct HeardAsk {
    std::string plugin;
    std::vector<Permission> permissions;  // in the byte order of their names
    friend bool operator==(const HeardAsk&, const HeardAsk&) = default;
};

struct PendingApproval {
    std::vector<Permission> permissions;  // in permission order
    std::vector<std::string> sites;       // site texts, in manifest order
    std::vector<std::string> sockets;     // socket texts, in manifest order
    std::vector<HeardAsk> heard;
    bool first_time = false;  // the plugin has no grant at all
    friend bool operator==(const PendingApproval&, const PendingApproval&) = default;
};

// What a running plugin may do; a script keeps its own copy.
struct EffectiveGrant {
    std::string id;
    std::string name;
    std::vector<SitePattern> sites;
    std::vector<SocketPattern> sockets;
    PermissionSet permissions;
    PermissionSet withheld;  // held, but refused for now
};

// Empty Grants for a missing file; for a file that can't be read or doesn't parse, empty
// Grants marked damaged, so that saving keeps the damaged file aside.
Grants load_grants(const std::filesystem::path& path);

// Writes the file in one atomic step, its folder made when missing. A damaged file is first
// renamed to "grants.toml.damaged" (or .damaged.2, .3, …); a text that can't be written
// leaves the file as it was.
Result<void> save_grants(const std::filesystem::path& path, Grants& grants);

std::optional<PendingApproval> pending_approval(const Grants& grants, const PluginManifest& manifest);
std::optional<PendingApproval> full_approval(const PluginManifest& manifest);
void grant_plugin(Grants& grants, const PluginManifest& manifest);
bool plugin_enabled(const Grants& grants, std::string_view id);
void set_plugin_enabled(Grants& grants, std::string_view id, bool enabled);
// A Trust without keys removes the entry.
void pin_signers(Grants& grants, std::string_view id, Trust trust);
std::optional<Trust> pinned_signers(const Grants& grants, std::string_view id);
void forget_plugin_grants(Grants& grants, std::string_view id);
// Adds the permissions to the plugin's held-back set for this run; nothing else changes.
void hold_back_permissions(Grants& grants, const PluginManifest& manifest, const std::vector<Permission>& permissions);
// The plugin's grant as it applies to this manifest, its held-back permissions marked; none
// when it has no grant, the grant is turned off or it asks for something not approved.
std::optional<EffectiveGrant> grant_for(const Grants& grants, const PluginManifest& manifest);

Result<void> check_permission(const EffectiveGrant& grant, Permission permission);
Result<PluginUrl> check_site_access(const EffectiveGrant& grant, std::string_view url);
Result<std::pair<SocketPlace, std::string>> check_socket_access(const EffectiveGrant& grant, std::string_view socket);

}  // namespace tavrik
