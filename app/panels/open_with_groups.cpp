#include "app/panels/open_with_groups.h"

#include <algorithm>
#include <array>

#include "app/process/record/app.h"
#include "core/markdown/unicode_text.h"
#include "plugin/grants.h"
#include "plugin/plugin_folders.h"

namespace tavrik {
namespace {

constexpr std::array<FileKind, 4> kNamedKinds = {FileKind::Code, FileKind::Shell, FileKind::Data, FileKind::Text};

bool switched_off(const Grants& grants, const std::string& id) {
    auto it = grants.plugins.find(id);
    return it != grants.plugins.end() && !it->second.enabled;
}

}  // namespace

std::optional<FileKind> kind_from_name(std::string_view name) {
    const std::string lower = mdtext::lower_ascii(name);
    for (FileKind kind : {FileKind::Code, FileKind::Shell, FileKind::Data, FileKind::Text, FileKind::Archive,
                          FileKind::Sound, FileKind::Film}) {
        if (file_kind_label(kind) == lower) return kind;
    }
    return std::nullopt;
}

std::string kind_group_label(FileKind kind) {
    switch (kind) {
        case FileKind::Code: return "Code files";
        case FileKind::Shell: return "Shell scripts";
        case FileKind::Data: return "Data files";
        case FileKind::Text: return "Text files";
        case FileKind::Archive: return "Archives";
        case FileKind::Sound: return "Sounds";
        case FileKind::Film: return "Films";
    }
    return {};
}

void group_by_kind(std::vector<KindGroup>& groups, std::string_view key, std::string_view label, KindChoice item) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const KindGroup& g) { return g.key == key; });
    if (group == groups.end()) {
        groups.push_back(KindGroup{std::string(key), std::string(label), {}});
        group = std::prev(groups.end());
    }
    const bool known = std::any_of(group->items.begin(), group->items.end(),
                                   [&](const KindChoice& c) { return c.plugin_id == item.plugin_id; });
    if (!known) group->items.push_back(std::move(item));
}

std::vector<KindGroup> open_with_groups(const std::vector<InstalledPlugin>& plugins, const Grants& grants) {
    std::vector<KindGroup> groups;
    for (const InstalledPlugin& plugin : plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (!manifest || switched_off(grants, manifest->id)) continue;
        for (const OpensSpec& opens : manifest->opens) {
            const KindChoice item{manifest->id, opens.label.value_or(manifest->name)};
            std::vector<FileKind> covered;
            for (FileKind kind : kNamedKinds) {
                const bool named = std::any_of(opens.kinds.begin(), opens.kinds.end(), [&](const std::string& k) {
                    return k == "*" || kind_from_name(k) == kind;
                });
                if (!named) continue;
                covered.push_back(kind);
                group_by_kind(groups, file_kind_label(kind), kind_group_label(kind), item);
            }
            std::vector<std::string> keys;
            for (const std::string& extension : opens.extensions) {
                const std::string lower = mdtext::lower_ascii(extension);
                const std::optional<FileKind> kind = kind_of_extension(lower);
                if (kind && std::find(covered.begin(), covered.end(), *kind) != covered.end()) continue;
                std::string key = kind ? std::string(file_kind_label(*kind)) : lower;
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
            }
            for (const std::string& key : keys) {
                const std::optional<FileKind> kind = kind_from_name(key);
                group_by_kind(groups, key, kind ? kind_group_label(*kind) : "." + key + " files", item);
            }
        }
    }
    return groups;
}

std::vector<KindGroup> open_with_groups(const App& app) {
    if (!app.config_home) return {};
    return open_with_groups(list_plugin_folders(*app.config_home), load_grants(grants_toml_path(*app.config_home)));
}

}  // namespace tavrik
