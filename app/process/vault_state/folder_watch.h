#pragma once
// The open vault's folder watcher as the application record holds it (app/vaults/watch runs it).

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

class RemoteVaultOps;

// The paths a watcher saw change since the frame last took them. `all` when they were too many
// to list or the system dropped events: anything may have changed.
struct ChangedPaths {
    static constexpr std::size_t kListed = 64;
    std::mutex lock;
    std::vector<std::filesystem::path> paths;
    bool all = false;
    // The same changes for a remote vault's mirror, kept apart from `paths`, which a rescan
    // that has to wait folds into `all`: each goes to the vault once.
    std::vector<std::filesystem::path> mirror;
    bool mirror_all = false;
};

// A running watcher: its thread only notes the paths, sets `changed` (and asks for a repaint);
// the frame loop takes the flag with an exchange, so a change signalled while a rescan starts
// is kept.
struct VaultWatcher {
    std::shared_ptr<std::atomic<bool>> changed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<ChangedPaths> paths = std::make_shared<ChangedPaths>();
    std::shared_ptr<void> handle;  // keeps the watching thread's resources alive
};

// Where an open remote vault's watched mirror folder hands what changed in it, as the noted
// changes are taken: another program's writes there are the vault's to send.
struct MirrorChanges {
    RemoteVaultOps* remote = nullptr;
    std::filesystem::path folder;
};
// The changes noted for the mirror go to the vault, and are forgotten (the caller holds the
// paths' lock).
void hand_noted_changes(ChangedPaths& seen, const MirrorChanges& to);

// Forgets what the watcher noted so far, for a scan about to start: each of those changes was
// made before it reads the vault. True when there was something to forget.
bool forget_noted_changes(VaultWatcher& watcher, const MirrorChanges& to = {});
// Signals that anything may have changed: what was forgotten for a scan that then didn't start.
void note_anything_changed(VaultWatcher& watcher);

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

}  // namespace tavrik
