#pragma once
// Watching the open vault's folder for changes others make. The watcher itself is not in this
// build: start_vault_watch says so, and changes are picked up when the window gains the focus.

#include <string_view>

#include "app/process/vault_state/folder_watch.h"
#include "shared/result.h"

namespace tavrik {

struct App;

inline constexpr std::string_view kWatchingNotInBuild = "watching folders isn't in this build";

bool same_watch(const WatchKey& a, const WatchKey& b);

// The stand-in: no watcher can be started in this build.
Result<VaultWatcher> start_vault_watch(const WatchKey& key);

// The frame's watch_the_folder stage: (re)starts the watcher when the vault or its watch
// description changed, and when it signalled a change rescans a vault on disk, or has an
// encrypted vault's file looked at in the next frame.
void watch_the_folder(App& app, double now);

}  // namespace tavrik
