#pragma once
// Where plugin files live in the configuration home.

#include <filesystem>
#include <string_view>

namespace tavrik {

// plugin-data/<id>/store.toml
std::filesystem::path store_toml_path(const std::filesystem::path& config_home, std::string_view plugin_id);
// plugins/grants.toml
std::filesystem::path grants_toml_path(const std::filesystem::path& config_home);
// plugins/vaults.toml
std::filesystem::path vaults_toml_path(const std::filesystem::path& config_home);

}  // namespace tavrik
