#include "app/process/vault_state/folder_watch.h"

#include <string>
#include <utility>

#include "fs/vault_path.h"
#include "remote/remote_vault.h"

namespace tavrik {

void hand_noted_changes(ChangedPaths& seen, const MirrorChanges& to) {
    const std::vector<std::filesystem::path> noted = std::exchange(seen.mirror, {});
    const bool all = std::exchange(seen.mirror_all, false);
    if (!to.remote || (!all && noted.empty())) return;
    std::vector<std::string> inside;
    for (const std::filesystem::path& p : noted) {
        const std::filesystem::path relative = p.lexically_normal().lexically_relative(to.folder.lexically_normal());
        if (relative.empty() || *relative.begin() == "..") continue;
        if (std::optional<std::string> path = normalize_vault_path(relative.generic_string())) inside.push_back(*path);
    }
    to.remote->mirror_changed(std::move(inside), all);
}

bool forget_noted_changes(VaultWatcher& watcher, const MirrorChanges& to) {
    std::lock_guard hold(watcher.paths->lock);
    const bool noted = watcher.changed->exchange(false);
    hand_noted_changes(*watcher.paths, to);
    watcher.paths->paths.clear();
    watcher.paths->all = false;
    return noted;
}

void note_anything_changed(VaultWatcher& watcher) {
    std::lock_guard hold(watcher.paths->lock);
    watcher.paths->all = true;
    watcher.paths->paths.clear();
    watcher.changed->store(true);
}

}  // namespace tavrik
