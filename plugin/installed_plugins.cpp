#include "plugin/installed_plugins.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "fs/disk_file.h"
#include "plugin/installed_copy.h"
#include "plugin/manifest/manifest_check.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);  // follows links: a link to a file counts
}

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<std::string> named_file_problems(const fs::path& folder, const PluginManifest& m) {
    std::vector<std::string> problems;
    auto missing = [&](const std::string& name) { return !is_file(folder / fs::path(name)); };
    if (m.main && missing(*m.main)) problems.push_back(curly_quoted(*m.main) + " isn't in its folder");
    for (const std::string& theme : m.contributes.themes)
        if (missing(theme)) problems.push_back(curly_quoted(theme) + " isn't in its folder");
    for (const IconSpec& icon : m.icons)
        if (icon.file && missing(*icon.file))
            problems.push_back("icon " + curly_quoted(icon.name) + ": " + curly_quoted(*icon.file) + " isn't in its folder");
    if (m.contributes.icons && !is_folder(folder / fs::path(*m.contributes.icons)))
        problems.push_back("its icons folder " + curly_quoted(*m.contributes.icons) + " isn't there");
    for (const std::string& aff : m.spelling.dictionaries) {
        if (missing(aff)) problems.push_back("[spelling]: " + curly_quoted(aff) + " isn't in its folder");
        std::string words = dictionary_words(aff);
        if (missing(words)) problems.push_back("[spelling]: " + curly_quoted(words) + " isn't in its folder");
    }
    for (const SoundSpec& sound : m.sounds)
        if (missing(sound.file))
            problems.push_back("sound " + curly_quoted(sound.name) + ": " + curly_quoted(sound.file) + " isn't in its folder");
    for (const StampSpec& stamps : m.stamps)
        if (missing(stamps.file)) problems.push_back("stamps: " + curly_quoted(stamps.file) + " isn't in its folder");
    return problems;
}

PluginOrProblems load_strict(const fs::path& folder, bool folder_named_after_id) {
    LoadedPluginOrProblems loaded = load_installed_plugin(folder);
    if (auto* problems = std::get_if<std::vector<std::string>>(&loaded)) return std::move(*problems);
    PluginWithProblems& plugin = std::get<PluginWithProblems>(loaded);
    std::vector<std::string> problems = std::move(plugin.file_problems);
    if (folder_named_after_id) {
        std::string name = lossy_utf8(folder.filename().string());
        if (name != plugin.manifest.id)
            problems.insert(problems.begin(), "its folder is called " + curly_quoted(name) +
                                                  ", but has to be called after its id, " +
                                                  curly_quoted(plugin.manifest.id));
    }
    if (!problems.empty()) return problems;
    return std::move(plugin.manifest);
}

// Whole components of `inner` begin with those of `outer`.
bool lies_inside(const fs::path& outer, const fs::path& inner) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

}  // namespace

std::string dictionary_words(const std::string& aff) {
    std::string stem = aff.size() >= 4 ? aff.substr(0, aff.size() - 4) : std::string();
    if (aff.size() >= 4 && aff.ends_with(".AFF")) return stem + ".DIC";
    return stem + ".dic";
}

LoadedPluginOrProblems load_installed_plugin(const fs::path& folder) {
    auto text = read_disk_file(folder / "plugin.toml");
    if (!text || !is_utf8(*text)) return std::vector<std::string>{"there's no plugin.toml in its folder"};
    ManifestOrProblems checked = check_manifest(*text);
    if (auto* problems = std::get_if<std::vector<std::string>>(&checked)) return std::move(*problems);
    PluginWithProblems plugin{std::move(std::get<PluginManifest>(checked)), {}};
    plugin.file_problems = named_file_problems(folder, plugin.manifest);
    return plugin;
}

PluginOrProblems load_plugin_folder(const fs::path& folder) { return load_strict(folder, true); }

PluginOrProblems check_plugin_folder(const fs::path& folder) { return load_strict(folder, false); }

std::optional<fs::path> find_readme(const fs::path& folder, const PluginManifest* manifest) {
    fs::path candidate;
    if (manifest && manifest->readme) {
        candidate = folder / fs::path(*manifest->readme);
    } else {
        std::error_code ec;
        fs::directory_iterator it(folder, ec), end;
        if (ec) return std::nullopt;
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            if (mdtext::lower_ascii(it->path().filename().string()) == "readme.md") {
                candidate = it->path();
                break;
            }
        }
        if (candidate.empty()) return std::nullopt;
    }
    std::error_code ec;
    fs::path real_folder = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    fs::path real_candidate = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    if (!lies_inside(real_folder, real_candidate) || !fs::is_regular_file(real_candidate, ec)) return std::nullopt;
    return real_candidate;
}

std::vector<InstalledPlugin> list_plugin_folders(const fs::path& config_home) {
    std::vector<fs::path> kept;
    std::error_code ec;
    fs::directory_iterator it(config_home / "plugins", ec), end;
    if (ec) return {};
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.starts_with(".")) continue;
        std::error_code st;
        if (!fs::is_directory(fs::status(it->path(), st)) || st) continue;
        kept.push_back(it->path());
    }
    std::sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](const fs::path& x, const fs::path& y) {
                                                return x.string() < y.string();
                                            });
    });
    return make_installed_plugins(std::move(kept));
}

std::vector<InstalledPlugin> make_installed_plugins(std::vector<fs::path> folders) {
    std::vector<InstalledPlugin> list;
    for (fs::path& path : folders) {
        InstalledPlugin plugin;
        plugin.loaded = load_plugin_folder(path);
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        plugin.readme = find_readme(path, manifest);
        plugin.installed_signer = installed_package_signer(path);
        plugin.link_target = dev_link_target(path);
        plugin.path = std::move(path);
        list.push_back(std::move(plugin));
    }
    return list;
}

}  // namespace tavrik
