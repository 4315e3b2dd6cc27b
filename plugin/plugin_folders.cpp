#include "plugin/plugin_folders.h"

namespace tavrik {

std::filesystem::path store_toml_path(const std::filesystem::path& config_home, std::string_view plugin_id) {
    return config_home / "plugin-data" / std::filesystem::path(plugin_id) / "store.toml";
}

std::filesystem::path grants_toml_path(const std::filesystem::path& config_home) {
    return config_home / "plugins" / "grants.toml";
}

std::filesystem::path vaults_toml_path(const std::filesystem::path& config_home) {
    return config_home / "plugins" / "vaults.toml";
}

}  // namespace tavrik
