#include "plugin/manifest/plugin_manifest.h"

#include "core/markdown/unicode_text.h"
#include "plugin/manifest/file_kind.h"

namespace tavrik {

std::string describe_permission(const PluginManifest& m, Permission p) {
    std::string out(permission_description(p));
    std::vector<std::string> items;
    switch (p) {
        case Permission::Accounts:
            for (const auto& a : m.accounts) items.push_back(a.name);
            break;
        case Permission::PluginsHear: items = m.heard; break;
        case Permission::Markdown:
            for (const auto& b : m.contributes.blocks) items.push_back("```" + b);
            break;
        case Permission::Net:
            for (const auto& s : m.sites) items.push_back(s.text);
            break;
        case Permission::Ipc:
            for (const auto& s : m.sockets) items.push_back(s.text);
            break;
        default: return out;
    }
    out += ": ";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out;
}

std::vector<std::string> permission_risks(const PluginManifest& m, const ReachRules& rules) {
    std::vector<std::string> out;
    const PermissionSet& set = m.permissions;
    bool reads = set.any_reads_whats_yours();
    if (set.contains(Permission::Net) && reads) out.emplace_back("It can read what's yours and send it to the sites it names.");
    for (const auto& site : m.sites) {
        if (rules.is_local_host(site.host)) {
            out.emplace_back("It can reach this computer or your local network.");
            break;
        }
    }
    if (set.contains(Permission::Ipc))
        out.emplace_back("A program it talks to on this computer can do anything you can, and tavrik can't see what it says to it.");
    if (set.contains(Permission::PluginsShare) && reads)
        out.emplace_back("It can pass what's yours to the plugins that ask to hear it.");
    if (set.contains(Permission::LinksOpen) && reads)
        out.emplace_back("It can read what's yours and put it in a link it opens in your browser.");
    return out;
}

std::string qualify_item_name(const PluginManifest& m, std::string_view name) {
    for (const auto& c : m.colors)
        if (c.name == name) return m.id + "/" + std::string(name);
    return std::string(name);
}

bool opens_takes_file(const OpensSpec& opens, std::string_view path) {
    auto key = file_kind_key(path);
    if (key) {
        auto kind = kind_of_extension(*key);
        if (kind && is_text_kind(*kind)) {
            for (const auto& k : opens.kinds)
                if (k == "*" || mdtext::equals_ignore_ascii_case(k, file_kind_label(*kind))) return true;
        }
        for (const auto& e : opens.extensions)
            if (mdtext::equals_ignore_ascii_case(e, *key)) return true;
    }
    return false;
}

}  // namespace tavrik
