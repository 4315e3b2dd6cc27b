#include "plugin/plugin_folders.h"

namespace tavrik {

std::filesystem::path store_toml_path(const std::filesystem::path& config_home, std::string_view plugin_id) {
    return config_home / "plugin-data" / std::filesystem::path(plugin_id) / "store.toml";
}

std::filesystem::path grants_toml_path(const std::filesystem::path& config_home) {
    return config_home / "plugins" / "grants.toml";
}

bool has_signed_copy(const std::filesystem::path& config_home, std::string_view plugin_id) {
    if (plugin_id.empty() || plugin_id.find('/') != std::string_view::npos || plugin_id.starts_with('.')) return false;
    std::error_code ec;
    const auto status =
        std::filesystem::symlink_status(config_home / "plugins" / std::filesystem::path(plugin_id) / "SIGNATURE", ec);
    return !ec && std::filesystem::exists(status);
}

std::filesystem::path vaults_toml_path(const std::filesystem::path& config_home) {
    return config_home / "plugins" / "vaults.toml";
}

}  // namespace tavrik
