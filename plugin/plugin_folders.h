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

// Whether plugins/<id> holds a signed copy (its SIGNATURE file). A signed copy with no key
// pinned for it has lost its pin, so the next install of that id is refused (with
// unpinned_copy_text) rather than taken as the first.
bool has_signed_copy(const std::filesystem::path& config_home, std::string_view plugin_id);
inline constexpr std::string_view unpinned_copy_text =
    "a signed copy of it is installed, but no key is pinned for it: remove that copy first, then install this one";

}  // namespace tavrik
