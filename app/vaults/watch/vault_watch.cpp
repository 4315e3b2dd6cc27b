#include "app/vaults/watch/vault_watch.h"

#include <algorithm>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/switch_vault.h"

namespace tavrik {
namespace {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_optional_path(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same_path(*a, *b);
}

}  // namespace

bool same_watch(const WatchKey& a, const WatchKey& b) {
    return same_path(a.vault, b.vault) && same_path(a.spec.folder, b.spec.folder) &&
           same_optional_path(a.spec.file, b.spec.file) && a.spec.recursive == b.spec.recursive;
}

Result<VaultWatcher> start_vault_watch(const WatchKey&) { return make_error(std::string(kWatchingNotInBuild)); }

void watch_the_folder(App& app, double /*now*/) {
    FolderWatch& watch = app.folder_watch;
    std::optional<WatchSpec> spec = app.fs ? app.fs->watch_spec() : std::nullopt;
    if (!app.vault_path || !spec) {
        watch.watcher.reset();
        watch.watch_key.reset();
        return;
    }
    WatchKey wanted{*app.vault_path, std::move(*spec)};
    if (!watch.watch_key || !same_watch(*watch.watch_key, wanted)) {
        watch.watcher.reset();
        Result<VaultWatcher> started = watch.start ? watch.start(wanted) : start_vault_watch(wanted);
        watch.watch_key = std::move(wanted);
        if (started) {
            watch.watcher = std::move(*started);
        } else {
            log_at(LogLevel::Info, "tavrik_app::app",
                   "This vault can't be watched; it will be looked at when the window is focused: " + started.error());
        }
    }
    if (!watch.watcher || !watch.watcher->changed->exchange(false)) return;
    SpanGuard span("watch: rescan");
    if (app.fs->is_on_disk()) {
        spawn_vault_scan(app);
    } else {
        app.vault_state.last_seal_check.reset();
    }
}

}  // namespace tavrik
