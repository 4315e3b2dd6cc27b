#pragma once
// vaults.toml, which despite its name is a small line format: for each vault, by its id,
// the plugins it lets near its notes. Reading never fails; a file that can't be read is an
// empty list.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tavrik {

inline constexpr std::string_view kVaultsListComment = "# Which plugins each vault lets near its notes, by the vault's id.";

// Vault id -> plugin ids, both in byte order.
using VaultsList = std::map<std::string, std::set<std::string>, std::less<>>;

VaultsList load_vaults_list(const std::filesystem::path& path);
VaultsList parse_vaults_list(std::string_view text);
// The comment, then each vault with plugins: an empty line, "[id]", one plugin id a line.
std::string vaults_list_text(const VaultsList& list);
void set_vault_plugin(VaultsList& list, std::string_view vault, std::string_view plugin, bool allowed);
bool vault_allows_plugin(const VaultsList& list, std::string_view vault, std::string_view plugin);

}  // namespace tavrik
