#pragma once
// Opening a vault into the application record. This first body opens folder vaults: it takes
// the start-up index when it was made for this folder, else reads the kept index copy and scans
// the vault itself, then builds the tree, the link lookup and the tag list. Encrypted and
// remote vaults, workspaces and the save-first dialog come with the vault lifecycle issue.

#include <filesystem>
#include <string>
#include <vector>

#include "core/vault/vault_index.h"

namespace tavrik {

struct App;

// The path made canonical (absolute, links resolved), or unchanged when that fails.
std::filesystem::path canonical_or_same(const std::filesystem::path& path);

// A folder that is not a link, or an existing file with the extension tvault or tremote.
bool is_vault_target(const std::filesystem::path& path);

void switch_vault(App& app, const std::filesystem::path& vault, double now);
// Starts a scan of the open vault on a worker, unless one runs or the last result is less than
// 2 seconds old. True when it started one.
bool spawn_vault_scan(App& app);
// Takes a finished scan in; a result started from an older index generation is dropped.
void take_scan_result(App& app);
inline constexpr double kRescanPause = 2.0;

// Writes the open vault's index copy in the configuration home (in the background).
void save_index(App& app);
// Writes the vault's workspace and the app-wide session; not in this build.
void save_workspace(App& app);

// The sorted, distinct tag names of the index.
std::vector<std::string> sorted_tags(const VaultIndex& index);

}  // namespace tavrik
