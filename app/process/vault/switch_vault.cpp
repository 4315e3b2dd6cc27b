#include "app/process/vault/switch_vault.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <sys/stat.h>

#include "app/process/record/app.h"
#include "app/process/logging/log.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/startup_index.h"
#include "app/process/vault/tag_names.h"
#include "app/process/timing_seam.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_scan.h"

namespace tavrik {

std::filesystem::path canonical_or_same(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    return ec ? path : canonical;
}

bool is_vault_target(const std::filesystem::path& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    const std::string name = path.filename().string();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    return ext == "tvault" || ext == "tremote";
}

std::vector<std::string> tag_names_of(const VaultIndex& index) {
    std::vector<std::string> tags;
    tags.reserve(index.tags.size());
    for (const auto& [key, notes] : index.tags) {
        if (!notes.notes.empty()) tags.push_back(notes.name);
    }
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

namespace {

// The entries the index file will hold once the scan's changes are taken in, encoded on the
// worker: the file's index is decoded here and takes the same changes the frame applies. Only
// for an index the file holds as it is, which is checked: the file has every note of the
// snapshot at its stamp and no other.
std::optional<IndexEntriesBody> entries_after_changes(const std::filesystem::path& vault, ScanResult& result) {
    std::optional<std::filesystem::path> file = index_file_path(vault);
    if (!file) return std::nullopt;
    VaultIndex base = index_from_bytes(read_index_bytes(*file), vault::lossy_utf8(vault.native()), vault);
    if (base.entries.size() != result.snapshot.size()) return std::nullopt;
    for (const auto& [id, entry] : base.entries) {
        auto seen = entry.path ? result.snapshot.find(std::string_view(*entry.path)) : result.snapshot.end();
        if (seen == result.snapshot.end() || seen->second != entry.stamp) return std::nullopt;
    }
    ScanResult changes;
    changes.reads = result.reads;
    changes.gone = result.gone;
    changes.snapshot = std::move(result.snapshot);
    (void)apply_scan_result(base, changes);
    result.snapshot = std::move(changes.snapshot);
    return encode_index_entries(base);
}

}  // namespace

std::string scan_progress_text(bool reads_all, std::size_t notes, std::size_t looked_at) {
    std::string text = reads_all ? "Reading your notes" : "Looking for changes in your notes";
    if (notes == 0) return text + "\u2026";
    const std::size_t percent = std::min<std::size_t>(99, looked_at * 100 / notes);
    return text + ": " + std::to_string(percent) + "%";
}

bool spawn_vault_scan(App& app) {
    // A vault whose folder is gone keeps the tree it had: a scan would find nothing.
    // Before the index file's entries land, a scan would find every note new.
    if (!app.vault_path || !app.fs || !app.fs->is_on_disk() || app.scan_rx || app.vault_state.gone_folder ||
        app.index_behind)
        return false;
    if (app.last_scan_at && std::chrono::steady_clock::now() - *app.last_scan_at <
                                std::chrono::duration<double>(kRescanPause)) {
        return false;
    }
    auto [tx, rx] = make_channel<ScanResult>();
    std::shared_ptr<Fs> fs = app.fs;
    std::shared_ptr<RepaintWaker> waker = app.waker;
    StampRows stamps = index_stamp_rows(app.index);
    // The index file is saved once the result is taken in: a built index's entries are encoded
    // here, and so are those of an index the file holds as it is, once the scan's changes
    // are applied to it.
    const bool saves = app.persists && !app.preview_mode;
    const bool as_saved = !app.index.dirty && app.index.generation == app.vault_state.index_file_generation;
    auto progress = std::make_shared<ScanProgress>();
    const bool reads_all = stamps.count == 0;
    // The changes the folder's watcher noted so far were made before this scan reads the
    // vault: it finds them, so they call for no scan of their own (a rename's moves and
    // rewritten links would bring a second pass over every note). Those noted from now on stay.
    VaultWatcher* watcher = app.folder_watch.watcher ? &*app.folder_watch.watcher : nullptr;
    MirrorChanges mirror;
    if (watcher && app.folder_watch.watch_key)
        mirror = {app.fs ? app.fs->as_remote() : nullptr, app.folder_watch.watch_key->spec.folder};
    const bool forgot = watcher && forget_noted_changes(*watcher, mirror);
    try {
        // A tree read as the one the lookup was built from keeps the lookup: at a million notes
        // building it again is seconds of work and a second lookup's heap.
        std::thread([fs = std::move(fs), stamps = std::move(stamps), tx = std::move(tx),
                     waker = std::move(waker), saves, as_saved, vault = *app.vault_path, progress,
                     kept_lookup = app.links.tree_digest]() mutable {
            try {
                // On disk the root's folders are listed by several threads, as at the start.
                const DetachedScanOptions options{fs->is_on_disk() ? tree_readers() : 0u, progress.get(),
                                                  [&stamps] { return snapshot_of(std::move(stamps)); }, kept_lookup};
                ScanResult result = scan_vault_detached(*fs, {}, options);
                fs.reset();
                if (!result.snapshot.empty()) list_gone(result);
                if (result.built) result.built_tag_names = tag_names_of(*result.built);
                if (saves && result.built) {
                    result.built_entries = encode_index_entries(*result.built);
                } else if (saves && as_saved && result.gone && (!result.reads.empty() || !result.gone->empty())) {
                    result.built_entries = entries_after_changes(vault, result);
                }
                tx.send(std::move(result));
            } catch (const std::bad_alloc&) {
                // The scan ends without a result: the channel closes empty, which the frame
                // tells, and the index stays as it was.
                tx = {};
            }
            if (waker) waker->wake();
        }).detach();
    } catch (const std::system_error&) {
        if (forgot) note_anything_changed(*watcher);
        return false;
    }
    app.scan_rx = std::move(rx);
    app.scan_progress = std::move(progress);
    app.scan_began = std::chrono::steady_clock::now();
    app.scan_reads_all = reads_all;
    app.scan_vault = app.vault_serial;
    app.scan_generation = app.index_generation;
    app.scan_index_generation = app.index.generation;
    // What is stored from now on, the scan did not see.
    app.index.stored_since.emplace();
    return true;
}

namespace {

// What taking in a scan leaves behind: the tree and lookup it replaced, and the scan's own
// sets of paths. For a large vault freeing them is a long run of frees.
struct ScanLeftovers {
    VaultTree tree;
    LinkLookup links;
    ScanResult result;
};

// Frees something on a thread of its own; here when no thread can start.
template <typename T>
void free_on_a_thread(T gone) {
    try {
        std::thread([gone = std::move(gone)] {}).detach();
    } catch (const std::system_error&) {
    }
}

// The tree, the lookup and the scan's own sets each go on a thread of their own: at a million
// notes each is seconds of frees on one processor.
void free_elsewhere(ScanLeftovers left) {
    free_on_a_thread(std::move(left.tree));
    free_on_a_thread(std::move(left.links));
    free_on_a_thread(std::move(left.result));
}

// While a scan runs long, the status line says how far it has come, about once a second; the
// line goes once the scan has landed.
void show_scan_progress(App& app, double now) {
    if (!app.scan_progress) return;
    const double running = std::chrono::duration<double>(std::chrono::steady_clock::now() - app.scan_began).count();
    if (running < kScanProgressAfter) return;
    std::string text = scan_progress_text(app.scan_reads_all, app.scan_progress->notes.load(std::memory_order_relaxed),
                                          app.scan_progress->looked_at.load(std::memory_order_relaxed));
    // Another message stays its time; this one is set again each second while it stands, so
    // that it stays up until the scan lands.
    if (app.status.text != app.scan_progress_line && shown_status(app.status, now)) return;
    if (text == app.scan_progress_line && app.status.text == text && now - app.status.set_at < 1.0) return;
    app.scan_progress_line = text;
    set_status(app, std::move(text), now);
}

// The progress line goes with the scan, unless another message has replaced it.
void scan_progress_ends(App& app) {
    app.scan_progress.reset();
    if (!app.scan_progress_line.empty() && app.status.text == app.scan_progress_line) app.status.text.reset();
    app.scan_progress_line.clear();
}

// The notes taking the result in may store or drop: their tags before and after are all the
// tag names can change by. None when any entry may be dropped.
std::optional<std::vector<std::string>> paths_a_scan_changes(const ScanResult& result,
                                                             const std::optional<std::vector<std::string>>& stored) {
    if (!result.gone) return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(result.reads.size() + result.gone->size() + (stored ? stored->size() : 0));
    for (const ScanRead& read : result.reads) {
        if (!read.path.empty())
            paths.push_back(read.path.native());
        else if (read.entry.path)
            paths.push_back(*read.entry.path);
        else
            return std::nullopt;
    }
    paths.insert(paths.end(), result.gone->begin(), result.gone->end());
    if (stored) paths.insert(paths.end(), stored->begin(), stored->end());
    return paths;
}

// The tag names once the index took in the scan's built index: the worker's, with the tags of
// the entries stored here since the scan began (which the built index took over) patched in.
struct BuiltTagNames {
    std::vector<std::string> names;
    std::vector<std::string> paths;  // of the entries taken over
    TagNamesBefore before;           // their tags in the built index
};

std::optional<BuiltTagNames> built_tag_names(const VaultIndex& index, ScanResult& result) {
    if (!result.built || !result.built_tag_names) return std::nullopt;
    BuiltTagNames made{std::move(*result.built_tag_names), {}, {}};
    result.built_tag_names.reset();
    for (const auto& [id, entry] : index.entries)
        if (entry.path) made.paths.push_back(*entry.path);
    made.before = tag_names_before(*result.built, tags_of_notes(*result.built, made.paths));
    return made;
}

// Takes in a landed scan; what it replaced is left in `left`.
void take_scan_into(App& app, double now, std::optional<ScanLeftovers>& left) {
    if (!app.scan_rx) return;
    Received<ScanResult> got = app.scan_rx->try_recv();
    if (got.status == RecvStatus::Empty) {
        show_scan_progress(app, now);
        return;
    }
    app.scan_rx.reset();
    scan_progress_ends(app);
    if (!got.has_value()) {
        set_status(app, "Couldn't read the vault's notes: there wasn't enough memory. The notes listed are as they were",
                   now);
        return;
    }
    if (app.scan_vault != app.vault_serial) {
        // Read from a vault that has been closed since: this one's own scan follows.
        app.last_scan_at.reset();
        (void)spawn_vault_scan(app);
        return;
    }
    if (app.scan_generation != app.index_generation) {
        // Read before the index last changed here: scan again for what the vault holds now.
        app.last_scan_at.reset();
        (void)spawn_vault_scan(app);
        return;
    }
    if (got.value->kept_lookup_digest != 0 && got.value->kept_lookup_digest != app.links.tree_digest) {
        // The lookup the scan would have kept was changed since: scan again to build one. The
        // tree read goes with the other leftovers, off this thread.
        left.emplace(ScanLeftovers{{}, {}, std::move(*got.value)});
        app.last_scan_at.reset();
        (void)spawn_vault_scan(app);
        return;
    }
    SpanGuard span("rescan: taken in");
    app.index_generation += 1;
    app.last_scan_at = std::chrono::steady_clock::now();
    // Taken in whole, the index is the one the worker built and encoded.
    const bool whole = got.value->built && app.index.entries.empty();
    std::optional<IndexEntriesBody> encoded = std::exchange(got.value->built_entries, std::nullopt);
    // With nothing stored since the snapshot, the changes are taken in by the notes they name
    // and leave the index the worker encoded. Otherwise an entry stored meanwhile may be one of
    // a note the scan did not find: those the index kept the paths of are looked at beside the
    // notes gone, or, when it kept none, every entry; the save encodes the index.
    const bool unchanged = app.index.generation == app.scan_index_generation;
    std::optional<std::vector<std::string>> stored = std::exchange(app.index.stored_since, std::nullopt);
    if (!unchanged && !stored) got.value->gone.reset();
    // The tag names are patched from the notes the result changes, not read from every tag:
    // at 50,000 tags that is most of a frame.
    std::optional<BuiltTagNames> built_names = built_tag_names(app.index, *got.value);
    std::optional<std::vector<std::string>> changing;
    std::optional<TagNamesBefore> tags_before;
    if (!got.value->built) {
        changing = paths_a_scan_changes(*got.value, stored);
        if (changing) tags_before = tag_names_before(app.index, tags_of_notes(app.index, *changing));
    }
    apply_scan_result(app.index, *got.value);
    if (!unchanged && stored) {
        bool dropped = false;
        for (const std::string& path : *stored)
            if (!got.value->present.contains(std::string_view(path))) dropped |= remove_note_entry(app.index, path);
        if (dropped) {
            ++app.index.generation;
            app.index.dirty = true;
        }
    }
    if ((whole || (unchanged && !got.value->built)) && encoded) {
        app.vault_state.prepared_index_entries = std::make_shared<PreparedIndexEntries>(
            PreparedIndexEntries{std::move(*encoded), app.index.generation, app.index.entries.size()});
    }
    if (built_names) {
        app.tags = std::move(built_names->names);
        patch_tag_names(app.tags, app.index, built_names->before, tags_of_notes(app.index, built_names->paths));
    } else if (changing) {
        patch_tag_names(app.tags, app.index, *tags_before, tags_of_notes(app.index, *changing));
    } else {
        app.tags = tag_names_of(app.index);
    }
    // Names another change of the index left out of step (one tag a name) are read whole again.
    if (app.tags.size() != app.index.tags.size()) app.tags = tag_names_of(app.index);
    const bool keeps_lookup = got.value->kept_lookup_digest != 0;
    left.emplace(ScanLeftovers{std::exchange(app.tree, std::move(got.value->tree)),
                               keeps_lookup ? LinkLookup{} : std::exchange(app.links, std::move(got.value->lookup)),
                               std::move(*got.value)});
    // Pictures found again, failures retried, changed files decoded again.
    refresh_pictures(*app.images);
    rescan_tail(app, app.tree.unaddressable, now);
    app.vault_state.prepared_index_entries.reset();
}

}  // namespace

void take_scan_result(App& app, double now) {
    // The leftovers' thread starts once this thread has freed what it frees here: while that
    // thread frees a million notes' structures, a free here from the same heaps can wait on it
    // for a tenth of a second.
    std::optional<ScanLeftovers> left;
    take_scan_into(app, now, left);
    if (left) free_elsewhere(std::move(*left));
}

}  // namespace tavrik
