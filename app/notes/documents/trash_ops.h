#pragma once
// Deleting vault items to the vault's trash ("Recently deleted") or for good, and putting
// them back.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tavrik {

struct App;

struct TrashOutcome {
    enum class Kind { Failed, Removed, Trashed };
    Kind kind = Kind::Failed;
    std::string trash_name;  // for Trashed
};

// Deletes one file or folder by disk path: to the vault trash, or at once with `permanently`;
// a path outside the vault goes to the system recycle bin. Open notes at or under the path are
// saved first, and when one of them cannot be saved nothing is deleted (the status names it).
TrashOutcome delete_to_trash(App& app, const std::filesystem::path& path, bool permanently, double now);

// Each path to the vault trash in order, then one notice "Moved {} items to Recently deleted"
// whose "Undo" puts them back; no notice when none went there.
void trash_many(App& app, std::span<const std::filesystem::path> paths, double now);

// One item to the trash: "Moved “{}” to Trash" for the system's recycle bin, a notice with
// "Undo" for Recently deleted, nothing more on failure (the status already says why).
void notice_moved_to_trash(App& app, const std::filesystem::path& path, double now);

// Removes trash entries for good.
void delete_permanently(App& app, std::span<const std::string> trash_names, double now);

// Restores trash entries (beside a taken place as "name (restored).ext"), reads the vault
// again and shows them in the file tree, the folders above them opened; the vault paths they
// were restored to.
std::vector<std::string> put_back_from_trash(App& app, std::span<const std::string> trash_names, double now);

}  // namespace tavrik
