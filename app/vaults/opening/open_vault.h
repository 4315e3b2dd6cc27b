#pragma once
// Switching the application record over to a vault's file system, and what opening a vault
// tidies: the recent vaults list and the vault trash's old items.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fs/fs.h"

namespace tavrik {

struct App;
class RecycleBin;

inline constexpr std::size_t kRecentVaultsKept = 8;
// Trash items older than this go to the system's recycle bin when their vault opens.
inline constexpr std::uint64_t kTrashKeptSeconds = 2'592'000;

// Closes what belonged to the previous vault (its tabs without saving them, its boards and
// drawings, its index file written, its encrypted vault sealed) and installs the new one:
// index, hidden list, order, state database, tree, workspace; then tidies its trash, versions
// and kept undo files.
void open_vault(App& app, const std::filesystem::path& location, std::shared_ptr<Fs> fs, double now);

// Puts the location first, dropping its other entries and entries that no longer name a vault;
// keeps at most kRecentVaultsKept.
void add_recent_vault(std::vector<std::filesystem::path>& recent, const std::filesystem::path& location);

// Lets go of trash items moved there more than kTrashKeptSeconds before now: the file to the
// recycle bin (when it is on disk), the item out of the trash, the note recorded as let go in
// the version store. Items that fail are logged and kept. Returns how many were let go of.
std::size_t tidy_vault_trash(const std::shared_ptr<Fs>& fs, RecycleBin& bin, std::string_view writer,
                             std::uint64_t now);

}  // namespace tavrik
