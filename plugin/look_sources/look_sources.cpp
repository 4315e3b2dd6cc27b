#include "plugin/look_sources/look_sources.h"

#include <algorithm>
#include <system_error>

#include "spell/spell_service.h"

namespace tavrik {

Result<std::filesystem::path> file_in_plugin_folder(const std::filesystem::path& folder, std::string_view entry) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) return make_error(error.message());
    const std::filesystem::path file = std::filesystem::canonical(root / std::filesystem::path(entry), error);
    if (error) return make_error("there's no " + std::string(entry));
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (end != root.end() || rest == file.end()) return make_error(std::string(entry) + " isn't in its folder");
    return file;
}

namespace {

// A dictionary the service may read: its .aff inside the folder, and its word list too when
// there is one (a missing one the service reports itself).
Result<std::string> dictionary_inside(const std::filesystem::path& folder, const std::string& aff) {
    Result<std::filesystem::path> file = file_in_plugin_folder(folder, aff);
    if (!file) return std::move(file).take_error();
    const std::string words = dictionary_words(aff);
    if (Result<std::filesystem::path> beside = file_in_plugin_folder(folder, words);
        !beside && beside.error() != "there's no " + words)
        return std::move(beside).take_error();
    return file->string();
}

}  // namespace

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

std::vector<std::string> reload_spelling(SpellService& speller, const std::vector<PluginSpellingSource>& sources) {
    std::vector<std::string> problems;
    for (const std::string& held : speller.plugin_spelling_ids()) {
        const bool kept = std::any_of(sources.begin(), sources.end(),
                                      [&](const PluginSpellingSource& source) { return source.plugin == held; });
        if (!kept) speller.remove_plugin_spelling(held);
    }
    for (const PluginSpellingSource& source : sources) {
        std::vector<std::string> aff_paths;
        aff_paths.reserve(source.dictionaries.size());
        for (const std::string& dictionary : source.dictionaries) {
            Result<std::string> inside = dictionary_inside(source.folder, dictionary);
            if (inside) aff_paths.push_back(std::move(*inside));
            else problems.push_back(source.plugin + ": spelling: " + inside.error());
        }
        speller.set_plugin_spelling(source.plugin, source.words, aff_paths);
    }
    return problems;
}

}  // namespace tavrik
