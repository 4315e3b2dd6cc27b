#include "ui/kit/theme/plugin_host.h"

#include <mutex>

namespace tavrik {
namespace {

class NoThemePlugins final : public ThemePluginHost {
public:
    bool available() const override { return false; }
    std::vector<ThemePlugin> list_plugin_folders(const std::filesystem::path&) const override { return {}; }
};

std::mutex host_lock;
std::shared_ptr<const ThemePluginHost> current_host;

}  // namespace

std::shared_ptr<const ThemePluginHost> plugin_host() {
    static const auto stand_in = std::make_shared<const NoThemePlugins>();
    std::lock_guard lock(host_lock);
    return current_host ? current_host : stand_in;
}

void set_plugin_host(std::shared_ptr<const ThemePluginHost> host) {
    std::lock_guard lock(host_lock);
    current_host = std::move(host);
}

}  // namespace tavrik
