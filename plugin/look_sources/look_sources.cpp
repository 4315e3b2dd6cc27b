#include "plugin/look_sources/look_sources.h"

#include <algorithm>

#include "spell/spell_service.h"

namespace tavrik {

bool counts_for_looks(const InstalledPlugin& plugin, const Grants& grants) {
    const PluginManifest* manifest = std::get_if<PluginManifest>(&plugin.loaded);
    if (!manifest) return false;
    auto grant = grants.plugins.find(manifest->id);
    return grant == grants.plugins.end() || grant->second.enabled;
}

std::vector<PluginSpellingSource> plugin_spelling_sources(const std::vector<InstalledPlugin>& table,
                                                          const Grants& grants) {
    std::vector<PluginSpellingSource> out;
    for (const InstalledPlugin& plugin : table) {
        if (!counts_for_looks(plugin, grants)) continue;
        const PluginManifest& manifest = std::get<PluginManifest>(plugin.loaded);
        if (manifest.spelling.words.empty() && manifest.spelling.dictionaries.empty()) continue;
        out.push_back({manifest.id, plugin.path, manifest.spelling.words, manifest.spelling.dictionaries});
    }
    return out;
}

std::vector<PluginLooks> plugin_look_manifests(const std::vector<InstalledPlugin>& table, const Grants& grants) {
    std::vector<PluginLooks> out;
    for (const InstalledPlugin& plugin : table) {
        if (counts_for_looks(plugin, grants)) out.push_back({plugin.path, std::get<PluginManifest>(plugin.loaded)});
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> plugin_math_macros(const std::vector<const PluginManifest*>& manifests) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const PluginManifest* manifest : manifests) {
        if (!manifest) continue;
        for (const auto& [name, expansion] : manifest->math.macros) out.emplace_back(name, expansion);
    }
    return out;
}

void reload_spelling(SpellService& speller, const std::vector<PluginSpellingSource>& sources) {
    for (const std::string& held : speller.plugin_spelling_ids()) {
        const bool kept = std::any_of(sources.begin(), sources.end(),
                                      [&](const PluginSpellingSource& source) { return source.plugin == held; });
        if (!kept) speller.remove_plugin_spelling(held);
    }
    for (const PluginSpellingSource& source : sources) {
        std::vector<std::string> aff_paths;
        aff_paths.reserve(source.dictionaries.size());
        for (const std::string& dictionary : source.dictionaries) aff_paths.push_back((source.folder / dictionary).string());
        speller.set_plugin_spelling(source.plugin, source.words, aff_paths);
    }
}

}  // namespace tavrik
