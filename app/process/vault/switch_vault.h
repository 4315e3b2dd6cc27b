#pragma once
// Switching to another vault, and the open vault's background rescans.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/process/vault/index_copy.h"
#include "core/vault/vault_index.h"

namespace tavrik {

struct App;

// The path made canonical (absolute, links resolved), or unchanged when that fails.
std::filesystem::path canonical_or_same(const std::filesystem::path& path);

// A folder that is not a link, or an existing file with the extension tvault or tremote.
bool is_vault_target(const std::filesystem::path& path);

// Saves every open document first; when one fails the vault stays open and the status line
// names the failures. Otherwise opens what the location names (app/vaults/opening/vault_target.h).
void switch_vault(App& app, const std::filesystem::path& vault, double now);
// Writes the vault's workspace and the app-wide session (app/area/workspace.h).
void save_workspace(App& app);
// Starts a scan of the open vault on a worker, unless one runs or the last result is less than
// 2 seconds old. True when it started one.
bool spawn_vault_scan(App& app);
// Takes a finished scan in; a result started from an older index generation is dropped.
void take_scan_result(App& app, double now = 0.0);
inline constexpr double kRescanPause = 2.0;
// A scan that runs this long shows how far it has come in the status line until it lands.
inline constexpr double kScanProgressAfter = 2.0;
// The progress line: "Looking for changes in your notes…" while the notes are listed, then
// with the share looked at ("…: 45%"); "Reading your notes: 45%" for a scan that reads them all.
std::string scan_progress_text(bool reads_all, std::size_t notes, std::size_t looked_at);

// The sorted, distinct tag names of the index.
std::vector<std::string> tag_names_of(const VaultIndex& index);

}  // namespace tavrik
