#include "app/vaults/watch/vault_watch.h"

#include <algorithm>

#include "app/desktop/folder_events.h"
#include "app/notes/documents/document_files.h"
#include "app/process/logging/log.h"
#include "app/process/repaint_waker.h"
#include "app/process/vault/ignored_path.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/switch_vault.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_optional_path(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same_path(*a, *b);
}

// Called with the paths' lock held.
void note_change(ChangedPaths& seen, const FolderEvent& event) {
    if (event.error || seen.mirror.size() >= ChangedPaths::kListed) {
        seen.mirror_all = true;
        seen.mirror.clear();
    } else if (!seen.mirror_all && std::find(seen.mirror.begin(), seen.mirror.end(), event.path) == seen.mirror.end()) {
        seen.mirror.push_back(event.path);
    }
    if (seen.all) return;
    if (event.error || seen.paths.size() >= ChangedPaths::kListed) {
        seen.all = true;
        seen.paths.clear();
        return;
    }
    if (std::find(seen.paths.begin(), seen.paths.end(), event.path) == seen.paths.end()) seen.paths.push_back(event.path);
}

enum class Written { by_this_app, not_yet_known, elsewhere };

// Whether a changed file is one of the open notes as this app last wrote it, so that the
// index already holds it: the file is in the tree, no write of it is under way, and its
// stamp is the one the write left.
Written who_wrote(const App& app, const std::filesystem::path& path) {
    if (app.writes_in_flight.contains(path)) return Written::not_yet_known;
    if (!app.links.files.contains(path.string())) return Written::elsewhere;
    const auto note = std::find_if(app.notes.begin(), app.notes.end(), [&](const OpenNote& n) { return n.path == path; });
    if (note == app.notes.end() || !note->file_stamp) return Written::elsewhere;
    return modified_time(app, path) == note->file_stamp ? Written::by_this_app : Written::elsewhere;
}

// What changed in a remote vault's mirror is the vault's to take in, whoever wrote it.
MirrorChanges mirror_changes(const App& app) {
    if (!app.fs || !app.folder_watch.watch_key) return {};
    return {app.fs->as_remote(), app.folder_watch.watch_key->spec.folder};
}

// What the frame does with the changes noted since it last looked.
enum class Followup { nothing, wait, rescan };

// Takes the watcher's signal and the paths with it (none when nothing was signalled). The
// flag is taken under the paths' lock, as the watcher's thread sets it, so a path is never
// judged apart from its signal. A change waiting on a write stays signalled.
std::optional<Followup> take_changes(const App& app, const VaultWatcher& watcher) {
    ChangedPaths& seen = *watcher.paths;
    std::lock_guard hold(seen.lock);
    if (!watcher.changed->exchange(false)) return std::nullopt;
    hand_noted_changes(seen, mirror_changes(app));
    Followup followup = Followup::nothing;
    // A signal without paths (a watcher that lists none) may be anything.
    if (seen.all || seen.paths.empty() || !app.fs->is_on_disk()) followup = Followup::rescan;
    for (std::size_t i = 0; i < seen.paths.size() && followup != Followup::rescan; ++i) {
        const Written by = who_wrote(app, seen.paths[i]);
        if (by == Written::elsewhere) followup = Followup::rescan;
        if (by == Written::not_yet_known) followup = Followup::wait;
    }
    if (followup == Followup::wait) {
        watcher.changed->store(true);
    } else {
        seen.paths.clear();
        seen.all = false;
    }
    return followup;
}

}  // namespace

bool same_watch(const WatchKey& a, const WatchKey& b) {
    return same_path(a.vault, b.vault) && same_path(a.spec.folder, b.spec.folder) &&
           same_optional_path(a.spec.file, b.spec.file) && a.spec.recursive == b.spec.recursive;
}

bool is_vault_change(const WatchSpec& spec, const std::optional<std::filesystem::path>& second_root,
                     const std::filesystem::path& path) {
    if (path.empty()) return false;
    if (spec.file) return path.filename().native() == spec.file->native();
    if (is_ignored_vault_path(path, spec.folder)) return false;
    return !second_root || !is_ignored_vault_path(path, *second_root);
}

Result<VaultWatcher> start_vault_watch(const WatchSpec& spec, std::shared_ptr<RepaintWaker> waker) {
    VaultWatcher watcher;
    std::optional<std::filesystem::path> second_root;
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(spec.folder, ec);
    if (!ec && !same_path(canonical, spec.folder)) second_root = std::move(canonical);
    FolderEventHandler handler = [spec, second_root = std::move(second_root), changed = watcher.changed,
                                  seen = watcher.paths, waker = std::move(waker)](const FolderEvent& event) {
        if (!event.error && !is_vault_change(spec, second_root, event.path)) return;
        bool first = false;
        {
            std::lock_guard hold(seen->lock);
            note_change(*seen, event);
            first = !changed->exchange(true);
        }
        if (first && waker) waker->wake();
    };
    FolderWatchOptions options{spec.recursive && !spec.file, spec.file ? std::string() : std::string(kStateFolder)};
    Result<std::unique_ptr<FolderEvents>> events = watch_folder(spec.folder, std::move(options), std::move(handler));
    if (!events) return std::move(events).take_error();
    watcher.handle = std::shared_ptr<FolderEvents>(std::move(*events));
    log_event(LogLevel::Debug, "tavrik_app::watch",
              {{"message", "Watching the vault"}, {"path", spec.folder.string()}, {"deep", spec.recursive ? "true" : "false"}});
    return watcher;
}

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
        Result<VaultWatcher> started = watch.start ? watch.start(wanted) : start_vault_watch(wanted.spec, app.waker);
        watch.watch_key = std::move(wanted);
        if (started) {
            watch.watcher = std::move(*started);
        } else {
            log_at(LogLevel::Info, "tavrik_app::watch",
                   "This vault can't be watched; it will be looked at when the window is focused");
            log_at(LogLevel::Debug, "tavrik_app::watch", started.error());
        }
    }
    if (!watch.watcher) return;
    const std::optional<Followup> followup = take_changes(app, *watch.watcher);
    if (!followup) return;
    SpanGuard span("watch: rescan");
    if (!app.fs->is_on_disk()) {
        app.vault_state.last_seal_check.reset();
        return;
    }
    // The app's own saves bring their index entries with them: no rescan for those. A save
    // still being written is decided on once its result is in.
    if (*followup == Followup::nothing) return;
    // A scan already running may have read past the change, and scans rest a moment after
    // one lands: the change stays noted and is looked at again then, never dropped.
    if (*followup == Followup::wait || (!spawn_vault_scan(app) && (app.scan_rx || app.last_scan_at || app.index_behind))) {
        std::lock_guard hold(watch.watcher->paths->lock);
        if (*followup == Followup::rescan) watch.watcher->paths->all = true;
        watch.watcher->changed->store(true);
        if (app.waker) app.waker->wake_after(kRescanPause / 4);
    }
}

}  // namespace tavrik
