#pragma once
// Watching the open vault's folder for changes others make: every burst of changes sets one
// shared flag and asks for one repaint, and the frame rescans the vault once. The program's own
// bookkeeping (the vault's state folder, the temporaries of atomic writes) is left out.

#include <filesystem>
#include <memory>

#include "app/process/vault_state/folder_watch.h"
#include "shared/result.h"

namespace tavrik {

struct App;
class RepaintWaker;

bool same_watch(const WatchKey& a, const WatchKey& b);

// Watches the folder the watch description names (or only its single file); the system's reason when it can't.
Result<VaultWatcher> start_vault_watch(const WatchSpec& spec, std::shared_ptr<RepaintWaker> waker);

// Whether a change at `path` concerns the watched vault: `second_root` is the folder's
// canonical form when it differs from the folder given.
bool is_vault_change(const WatchSpec& spec, const std::optional<std::filesystem::path>& second_root,
                     const std::filesystem::path& path);

// The frame's watch_the_folder stage: (re)starts the watcher when the vault or its watch
// description changed, and when it signalled a change rescans a vault on disk, or has an
// encrypted vault's file looked at in the next frame.
void watch_the_folder(App& app, double now);

}  // namespace tavrik
