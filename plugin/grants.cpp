#include "plugin/grants.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "shared/semver.h"

namespace tavrik {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

PendingApproval everything(const PluginManifest& m) {
    PendingApproval p;
    p.permissions = m.permissions.members();
    for (const SitePattern& s : m.sites) p.sites.push_back(s.text);
    for (const SocketPattern& s : m.sockets) p.sockets.push_back(s.text);
    p.first_time = true;
    return p;
}

const std::set<std::string> kNoNames;

}  // namespace

Grants load_grants(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) {
        Grants none;
        none.damaged = text.kind() != FsErrorKind::not_found;
        return none;
    }
    auto grants = parse_grants(*text);
    if (!grants) {
        Grants none;
        none.damaged = true;
        return none;
    }
    return std::move(grants).value();
}

Result<void> save_grants(const std::filesystem::path& path, Grants& grants) {
    auto text = grants_text(grants);
    if (!text) return std::move(text).take_error();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return make_error(ec.message());
    if (grants.damaged && std::filesystem::exists(path, ec)) {
        std::filesystem::path aside = path;
        aside += ".damaged";
        for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
            aside = path;
            aside += ".damaged." + std::to_string(n);
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) return make_error(ec.message());
    }
    if (auto written = atomic_write(path, *text); !written) return std::move(written).take_error();
    grants.damaged = false;
    return {};
}

std::optional<PendingApproval> pending_approval(const Grants& grants, const PluginManifest& m) {
    if (!m.main) return std::nullopt;
    auto it = grants.plugins.find(m.id);
    if (it == grants.plugins.end()) return everything(m);
    const Grant& r = it->second;
    PendingApproval p;
    for (Permission perm : m.permissions.members())
        if (!r.permissions.count(std::string(permission_name(perm)))) p.permissions.push_back(perm);
    for (const SitePattern& s : m.sites)
        if (!contains(r.hosts, s.text)) p.sites.push_back(s.text);
    for (const SocketPattern& s : m.sockets)
        if (!contains(r.sockets, s.text)) p.sockets.push_back(s.text);
    for (const std::string& heard : m.heard) {
        auto h = grants.plugins.find(heard);
        if (h == grants.plugins.end()) continue;
        auto approved = r.heard.find(heard);
        const std::set<std::string>& known = approved == r.heard.end() ? kNoNames : approved->second;
        HeardAsk ask{heard, {}};
        for (const std::string& name : h->second.permissions) {
            if (known.count(name)) continue;
            if (auto perm = permission_by_name(name)) ask.permissions.push_back(*perm);
        }
        if (!ask.permissions.empty()) p.heard.push_back(std::move(ask));
    }
    if (p.permissions.empty() && p.sites.empty() && p.sockets.empty() && p.heard.empty()) return std::nullopt;
    return p;
}

std::optional<PendingApproval> full_approval(const PluginManifest& m) {
    if (!m.main) return std::nullopt;
    return everything(m);
}

void grant_plugin(Grants& grants, const PluginManifest& m) {
    Grant g;
    g.version = format_version(m.version);
    g.enabled = true;
    for (const std::string& name : m.permissions.names()) g.permissions.insert(name);
    for (const SitePattern& s : m.sites) g.hosts.push_back(s.text);
    for (const SocketPattern& s : m.sockets) g.sockets.push_back(s.text);
    for (const std::string& heard : m.heard) {
        auto h = grants.plugins.find(heard);
        g.heard[heard] = h == grants.plugins.end() ? std::set<std::string>{} : h->second.permissions;
    }
    grants.plugins.insert_or_assign(m.id, std::move(g));
}

bool plugin_enabled(const Grants& grants, std::string_view id) {
    auto it = grants.plugins.find(std::string(id));
    return it != grants.plugins.end() && it->second.enabled;
}

void set_plugin_enabled(Grants& grants, std::string_view id, bool enabled) {
    auto it = grants.plugins.find(std::string(id));
    if (it != grants.plugins.end()) it->second.enabled = enabled;
}

void pin_signers(Grants& grants, std::string_view id, Trust trust) {
    if (trust.keys.empty()) {
        grants.signers.erase(std::string(id));
        return;
    }
    grants.signers.insert_or_assign(std::string(id), Pinned(std::move(trust)));
}

std::optional<Trust> pinned_signers(const Grants& grants, std::string_view id) {
    auto it = grants.signers.find(std::string(id));
    if (it == grants.signers.end()) return std::nullopt;
    if (const auto* one = std::get_if<OneKey>(&it->second)) return Trust{{one->key}, std::nullopt};
    if (const auto* list = std::get_if<KeyList>(&it->second)) return Trust{list->keys, std::nullopt};
    return std::get<Trust>(it->second);
}

void forget_plugin_grants(Grants& grants, std::string_view id) {
    grants.signers.erase(std::string(id));
    grants.plugins.erase(std::string(id));
    grants.held_back.erase(std::string(id));
}

void hold_back_permissions(Grants& grants, const PluginManifest& m, const std::vector<Permission>& permissions) {
    PermissionSet& set = grants.held_back[m.id];
    for (Permission p : permissions) set.insert(p);
}

std::optional<EffectiveGrant> grant_for(const Grants& grants, const PluginManifest& m) {
    auto it = grants.plugins.find(m.id);
    if (it == grants.plugins.end()) return std::nullopt;
    const Grant& g = it->second;
    if (!g.enabled || !m.main || pending_approval(grants, m)) return std::nullopt;
    EffectiveGrant e;
    e.id = m.id;
    e.name = m.name;
    auto withheld = grants.held_back.find(m.id);
    for (Permission p : m.permissions.members()) {
        if (!g.permissions.count(std::string(permission_name(p)))) continue;
        e.permissions.insert(p);
        if (withheld != grants.held_back.end() && withheld->second.contains(p)) e.withheld.insert(p);
    }
    for (const SitePattern& s : m.sites)
        if (contains(g.hosts, s.text)) e.sites.push_back(s);
    for (const SocketPattern& s : m.sockets)
        if (contains(g.sockets, s.text)) e.sockets.push_back(s);
    return e;
}

Result<void> check_permission(const EffectiveGrant& grant, Permission permission) {
    std::string what = mdtext::lower_full(permission_description(permission));
    if (grant.withheld.contains(permission))
        return make_error(grant.name + " can't " + what + " in a preview (tavrik preview --trust lets it)");
    if (grant.permissions.contains(permission)) return {};
    return make_error(grant.name + " wasn't given permission to: " + what);
}

Result<PluginUrl> check_site_access(const EffectiveGrant& grant, std::string_view url) {
    if (auto allowed = check_permission(grant, Permission::Net); !allowed) return std::move(allowed).take_error();
    auto admitted = check_url_against_sites(grant.sites, url);
    if (!admitted) return make_error(grant.name + ": " + admitted.error());
    return admitted;
}

Result<std::pair<SocketPlace, std::string>> check_socket_access(const EffectiveGrant& grant, std::string_view socket) {
    if (auto allowed = check_permission(grant, Permission::Ipc); !allowed) return std::move(allowed).take_error();
    auto found = find_socket(grant.sockets, socket);
    if (!found) return make_error(grant.name + ": " + found.error());
    return found;
}

}  // namespace tavrik
