#pragma once
// Watching the open vault's folder for changes others make. The watcher itself is not in this
// build: start_vault_watch says so, and changes are picked up when the window gains the focus.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

struct App;

inline constexpr std::string_view kWatchingNotInBuild = "watching folders isn't in this build";

// A running watcher: its thread only sets `changed` (and asks for a repaint); the frame loop
// takes the flag with an exchange, so a change signalled while a rescan starts is kept.
struct VaultWatcher {
    std::shared_ptr<std::atomic<bool>> changed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<void> handle;  // keeps the watching thread's resources alive
};

// What a watcher was started for: the vault path and its file system's watch description.
struct WatchKey {
    std::filesystem::path vault;
    WatchSpec spec;
};

struct FolderWatch {
    std::optional<VaultWatcher> watcher;
    std::optional<WatchKey> watch_key;
    // Starts a watcher; a test puts its own here.
    std::function<Result<VaultWatcher>(const WatchKey&)> start;
};

bool same_watch(const WatchKey& a, const WatchKey& b);

// The stand-in: no watcher can be started in this build.
Result<VaultWatcher> start_vault_watch(const WatchKey& key);

// The frame's watch_the_folder stage: (re)starts the watcher when the vault or its watch
// description changed, and when it signalled a change rescans a vault on disk, or has an
// encrypted vault's file looked at in the next frame.
void watch_the_folder(App& app, double now);

}  // namespace tavrik
