#pragma once
// A preview's own vault: every preview window works in a fresh folder only this user can
// enter, "tavrik-preview-" + process id + "-" + the scene's hash + a random part, whose
// sub-folder Notes is the vault. The scene's writer fills it; a scene without samples gets it
// empty (with plugins loaded, the launch-plan set), so no preview ever opens the user's vault.

#include <cstdint>
#include <filesystem>

#include "app/process/command_line/run_options.h"
#include "app/launch/preview/demo_vault.h"
#include "shared/result.h"

namespace tavrik {

struct PreviewVault {
    std::filesystem::path folder;  // the temporary folder
    std::filesystem::path vault;   // folder / "Notes"
    WrittenFiles written;          // in the order the scene opens them
};

// The sample files of the scene written into the vault folder; with plugins loaded, a scene
// without samples of its own gets the launch-plan set.
WrittenFiles write_scene_files(const PreviewScene& scene, const std::filesystem::path& vault, bool plugins_loaded,
                               std::uint64_t now);

// Makes the temporary folder and its vault and writes the scene's files. Folders left by
// preview processes that are gone are swept first; the new folder is kept in mind for
// remove_preview_folder.
Result<PreviewVault> make_preview_vault(const PreviewScene& scene, bool plugins_loaded, std::uint64_t now);

// Removes the folder make_preview_vault made in this process, with everything in it. Called once
// the window has closed and the state files are written; does nothing when there is none.
void remove_preview_folder();

// Removes the folders under root named "tavrik-preview-" + a process id that no longer runs,
// owned by this user (what a crashed or killed preview leaves); anything else stays. Gives how
// many went.
std::size_t sweep_stale_preview_folders(const std::filesystem::path& root);

}  // namespace tavrik
