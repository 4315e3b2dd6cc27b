#include "ui/kit/theme/installed_plugins.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace tavrik {
namespace {

using FileStamp = std::optional<std::filesystem::file_time_type>;

struct PluginFolderStamps {
    std::filesystem::path home;
    FileStamp folder;
    std::vector<std::pair<std::string, FileStamp>> manifests;
    friend bool operator==(const PluginFolderStamps&, const PluginFolderStamps&) = default;
};

struct PluginListCache {
    std::mutex lock;
    std::optional<PluginFolderStamps> key;
    InstalledPlugins list;
};

PluginListCache& plugin_list_cache() {
    static PluginListCache s;
    return s;
}

FileStamp stamp_of(const std::filesystem::path& path) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

PluginFolderStamps plugin_folder_stamps(const std::filesystem::path& home) {
    PluginFolderStamps key{home, stamp_of(home / "plugins"), {}};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(home / "plugins", ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path manifest = it->path() / kPluginManifestName;
        key.manifests.emplace_back(it->path().filename().string(), stamp_of(manifest));
    }
    std::sort(key.manifests.begin(), key.manifests.end());
    return key;
}

}  // namespace

InstalledPlugins installed_plugins(const std::optional<std::filesystem::path>& home) {
    if (!home) return std::make_shared<const std::vector<ThemePlugin>>();
    PluginFolderStamps key = plugin_folder_stamps(*home);
    PluginListCache& s = plugin_list_cache();
    {
        std::lock_guard guard(s.lock);
        if (s.key && *s.key == key && s.list) return s.list;
    }
    auto list = std::make_shared<const std::vector<ThemePlugin>>(plugin_host()->list_plugin_folders(*home));
    std::lock_guard guard(s.lock);
    s.key = std::move(key);
    s.list = list;
    return list;
}

void forget_installed_plugins() {
    PluginListCache& s = plugin_list_cache();
    std::lock_guard guard(s.lock);
    s.key.reset();
    s.list.reset();
}

}  // namespace tavrik
