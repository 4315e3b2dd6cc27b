#include "ui/theme/installed_plugins.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace tavrik {
namespace {

using Stamp = std::optional<std::filesystem::file_time_type>;

struct Key {
    std::filesystem::path home;
    Stamp folder;
    std::vector<std::pair<std::string, Stamp>> manifests;
    friend bool operator==(const Key&, const Key&) = default;
};

struct Slot {
    std::mutex lock;
    std::optional<Key> key;
    InstalledPlugins list;
};

Slot& slot() {
    static Slot s;
    return s;
}

Stamp modified(const std::filesystem::path& path) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

Key key_of(const std::filesystem::path& home) {
    Key key{home, modified(home / "plugins"), {}};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(home / "plugins", ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path manifest = it->path() / kPluginManifestName;
        key.manifests.emplace_back(it->path().filename().string(), modified(manifest));
    }
    std::sort(key.manifests.begin(), key.manifests.end());
    return key;
}

}  // namespace

InstalledPlugins installed_plugins(const std::optional<std::filesystem::path>& home) {
    if (!home) return std::make_shared<const std::vector<ThemePlugin>>();
    Key key = key_of(*home);
    Slot& s = slot();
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
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    s.key.reset();
    s.list.reset();
}

}  // namespace tavrik
