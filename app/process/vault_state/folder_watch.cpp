#include "app/process/vault_state/folder_watch.h"

namespace tavrik {

bool forget_noted_changes(VaultWatcher& watcher) {
    std::lock_guard hold(watcher.paths->lock);
    const bool noted = watcher.changed->exchange(false);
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
