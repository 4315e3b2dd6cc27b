#include "app/process/pictures/app_pictures.h"
#include "app/vaults/opening/open_vault.h"

#include <algorithm>
#include <chrono>

#include "app/area/workspace.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/desktop/recycle_bin.h"
#include "app/notes/documents/note_writes.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/jobs/history_jobs.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/vault/index_behind.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/sealed_ops.h"
#include "app/process/vault/startup_index.h"
#include "app/process/vault/switch_vault.h"
#include "app/vaults/opening/damaged_state.h"
#include "app/vaults/opening/vault_target.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/history/kept_undo.h"
#include "core/search/text_store.h"
#include "core/vault/note_path.h"
#include "core/vault/state_writer.h"
#include "core/vault/trash.h"
#include "fs/atomic_write.h"

namespace tavrik {
namespace {

std::string location_label(const std::filesystem::path& location) {
    std::filesystem::path name = location.filename();
    if (name.empty() || name == "." || name == "..") return vault::lossy_utf8(location.native());
    return vault::lossy_utf8(name.native());
}

// The version store's device name: the writer label, or "preview" without one.
std::string history_writer(const App& app) { return app.device_id.empty() ? "preview" : app.device_id; }

// Drops what belonged to the previous vault's tabs. Boards and drawings go too: switching saved
// them, and kept without their vault they would go on being saved into a vault that is gone.
void close_previous_tabs(App& app) {
    app.notes.clear();
    app.plugin_view_tabs.clear();
    app.boards.clear();
    app.drawings.clear();
    app.current_note.reset();
    app.groups = TabGroups{};
    app.closed_tabs.clear();
    app.changed_event_times.clear();
}

struct LoadedIndex {
    bool from_startup = false;  // the start-up reader's result was taken
    bool temporaries_removed_by_reader = false;
    bool reader_ran_out = false;  // the start-up reader gave up for want of memory
};

LoadedIndex load_index(App& app, const std::filesystem::path& location, Fs& fs) {
    if (fs.is_on_disk()) {
        std::optional<StartupIndex> early = await_startup_index(location);
        close_startup_index();
        const bool ran_out = take_startup_index_shortage();
        std::vector<DecodedPictureSize> sizes;
        if (early) {
            app.index = std::move(early->index);
            app.tree = std::move(early->tree);
            app.links = std::move(early->links);
            sizes = std::move(early->picture_sizes);
            app.search.set_stored_filters(std::move(early->stored_filters));
            app.search.set_stored_filters_reader(std::move(early->stored_filters_reader));
            if (early->index_behind) {
                app.index_behind = std::move(early->index_behind);
                wake_on_index_behind(*app.index_behind, app.waker);
            }
        } else {
            std::string bytes;
            if (std::optional<std::filesystem::path> file = index_file_path(location)) bytes = read_index_bytes(*file);
            IndexFileParts parts = index_parts_from_bytes(bytes, vault::lossy_utf8(location.native()), location, &fs);
            app.index = std::move(parts.index);
            sizes = std::move(parts.picture_sizes);
            app.search.set_stored_filters(std::move(parts.stored_filters));
            app.search.set_stored_filters_reader(std::move(parts.stored_filters_reader));
        }
        std::vector<KnownSize> known;
        for (DecodedPictureSize& size : sizes) known.push_back({std::move(size.path), size.width, size.height});
        load_known_image_sizes(*app.images, known);
        app.vault_state.picture_sizes_saved = known_sizes_changes(*app.images);
        if (!early) return LoadedIndex{.reader_ran_out = ran_out};
        return LoadedIndex{true, early->removes_write_temporaries, ran_out};
    }
    wait_for_state_writes();
    FsResult<std::string> bytes = fs.read(kSealedIndexPath);
    app.index = index_from_bytes(bytes ? *bytes : std::string(), kSealedRootLabel, location, &fs);
    return {};
}

// Keeps only the order entries of folders and names that still exist, and writes the order
// file again when that dropped any.
void tidy_note_order(App& app) {
    ManualOrder& order = app.vault_state.note_order;
    if (!app.vault_path || std::none_of(order.begin(), order.end(), [](const auto& e) { return !e.second.empty(); })) return;
    FolderChildren folders;
    collect_folder_children(*app.vault_path, *app.vault_path, app.tree.nodes, folders);
    if (prune_manual_order(order, folders)) write_order_file(order, app.fs);
}

void start_version_cleanup(const App& app) {
    auto store = std::make_shared<HistoryStore>(HistoryStore::open(app.fs, history_writer(app)));
    if (!start_history_prune(std::move(store)))
        log_at(LogLevel::Warn, kAppLogTarget, "Couldn't start the version clean-up: no thread could be started");
}

}  // namespace

void add_recent_vault(std::vector<std::filesystem::path>& recent, const std::filesystem::path& location) {
    std::erase_if(recent, [&](const std::filesystem::path& p) { return p == location || !is_vault_target(p); });
    recent.insert(recent.begin(), location);
    if (recent.size() > kRecentVaultsKept) recent.resize(kRecentVaultsKept);
}

std::size_t tidy_vault_trash(const std::shared_ptr<Fs>& fs, RecycleBin& bin, std::string_view writer,
                             std::uint64_t now) {
    std::size_t let_go = 0;
    for (const TrashItem& item : list_trash(*fs)) {
        const std::uint64_t age = now > item.time ? now - item.time : 0;
        if (age <= kTrashKeptSeconds) continue;
        std::optional<std::string> error;
        if (std::optional<std::string> file = trash_item_file(item)) {
            if (std::optional<std::filesystem::path> disk = fs->disk_path(*file)) {
                if (Result<void> moved = bin.trash(*disk); !moved) error = moved.error();
            }
        }
        if (!error) {
            if (FsResult<void> removed = delete_from_trash(*fs, item.name); !removed) error = removed.error();
        }
        if (error) {
            log_at(LogLevel::Warn, kAppLogTarget,
                   "Couldn't let go of " + item.origin + " from Recently deleted: " + *error);
            continue;
        }
        (void)HistoryStore::open(fs, std::string(writer)).record_trash(item.origin, now);
        ++let_go;
    }
    return let_go;
}

void open_vault(App& app, const std::filesystem::path& location, std::shared_ptr<Fs> fs, double now) {
    log_at(LogLevel::Info, kAppLogTarget, "Opened vault " + location_label(location));
    if (app.vault_path) save_workspace(app);
    close_previous_tabs(app);
    // Results of work started for the vault being closed are dropped from here on.
    ++app.vault_serial;
    app.replace_all.reset();
    app.search = SearchIndex{};
    app.corpus_ready = false;
    app.scan_rx.reset();
    app.last_scan_at.reset();
    save_index(app);
    app.index_behind.reset();
    seal_after_save(app, now);
    if (app.fs && app.fs != fs) {
        // The closed vault's state files get their moment to land; jobs still waiting or kept
        // after a failure then let go of its file system (an encrypted vault's open tree).
        (void)wait_for_state_writes(std::chrono::steady_clock::now() + kNoteWriteWait);
        (void)drop_state_writes_of(*app.fs);
    }

    add_recent_vault(app.recent_vaults, location);
    app.vault_path = location;
    app.fs = std::move(fs);
    // A folder vault's search texts are paged from a file beside its index copy; those of a
    // vault whose files are not on disk (an encrypted vault) stay in memory, never written out,
    // as do a preview's, which leaves the configuration home as it found it.
    if (app.fs->is_on_disk() && !app.preview_mode) {
        if (std::optional<std::filesystem::path> index_file = index_file_path(location)) {
            Result<std::shared_ptr<TextStore>> store = TextStore::create(index_file->parent_path());
            if (store) {
                app.search.set_text_store(std::move(store).value());
            } else {
                log_at(LogLevel::Warn, kAppLogTarget, "Search keeps the notes' texts in memory: " + store.error());
            }
        }
    }
    start_vault_pictures(app);
    app.vault_state.keep_id.reset();
    if (std::shared_ptr<SealedVault> sealed = app.fs->as_sealed()) {
        app.vault_state.keep_id = vault_keep_id(sealed_vault_id(*sealed));
        if (!app.device_id.empty()) (void)set_writer_id(*sealed, writer_id_for(app.device_id));
    }
    const auto wall_now = std::chrono::system_clock::now();
    std::vector<std::string> damaged = keep_damaged_state_folder_aside(*app.fs, wall_now);

    app.tree = VaultTree{};
    app.links = LinkLookup{};
    const LoadedIndex loaded = load_index(app, location, *app.fs);
    app.vault_state.index_file_generation = app.index.generation;
    const bool from_startup = loaded.from_startup;
    if (loaded.reader_ran_out)
        set_status(app, "The vault's index couldn't be read ahead: there wasn't enough memory, so it was read again", now);

    // Leftovers of writes a crash cut short; one a live writer still holds stays. A folder
    // vault's lie anywhere below it: the start-up reader looks for them once it has handed its
    // result over, or a thread of their own does, so the opening does not wait for that walk.
    // An encrypted vault's are whole copies of its file, beside it.
    if (loaded.temporaries_removed_by_reader) {
    } else if (app.fs->is_on_disk()) {
        spawn_write_temporaries_removal(location);
    } else if (std::shared_ptr<SealedVault> sealed = app.fs->as_sealed()) {
        if (const std::size_t removed = remove_stale_temporaries_beside(sealed->path()); removed > 0) {
            log_at(LogLevel::Info, kAppLogTarget, "Removed " + std::to_string(removed) +
                                                      " unfinished write file(s) from " + location_label(location));
        }
    }
    const bool have_tree = !app.tree.nodes.empty() || !app.tree.unaddressable.empty();
    std::optional<VaultTree> early_tree;
    std::optional<LinkLookup> early_links;
    if (have_tree) {
        early_tree = std::move(app.tree);
        early_links = std::move(app.links);
    } else if (!from_startup && app.fs->is_on_disk() && !app.index.entries.empty()) {
        // The start-up reader had not finished: the index file's entries are shown at once and a
        // large vault's notes are checked against them on a worker, as after the reader's scan,
        // instead of on this thread.
        VaultTree tree = read_vault_tree(*app.fs);
        if (first_scan_in_background(tree.nodes)) early_tree = std::move(tree);
    }

    VaultState& state = app.vault_state;
    state.hidden_paths = read_hidden_file(*app.fs);
    refresh_hidden_set(app);
    state.note_order = read_order_file(*app.fs);
    state.state_db = read_state_db(*app.fs);
    auto favourites = state.state_db.find("favourites");
    state.favourite_paths = favourites == state.state_db.end() ? Favourites{} : parse_favourites(favourites->second);
    // After the readers took what they could, before anything writes these files again.
    for (std::string& copy : keep_damaged_state_files_aside(*app.fs, wall_now)) damaged.push_back(std::move(copy));
    state.index_body_keys.reset();
    state.prepared_index_entries.reset();
    state.unusable_names.clear();
    state.unreadable_files.clear();
    state.dot_notes.clear();
    state.pending_view_tabs.clear();
    state.links_panel = LinksPanelCache{};
    state.seal_owed = false;
    state.gone_folder.reset();
    // Its choices are made: the notice that offered them goes.
    if (state.gone_notice) send_notice_message(app.notices.sender, notice_message::Dismiss{*state.gone_notice});
    state.gone_notice.reset();
    state.vault_folder_number.reset();
    state.state_folder_number.reset();
    state.last_folder_check = -1.0;
    app.index_generation += 1;
    app.view = InterimView{};

    rescan_vault(app, std::move(early_tree), std::move(early_links), now);
    post_damaged_state_notice(app, damaged, now);
    tidy_note_order(app);
    restore_or_write_workspace(app, now);

    const std::uint64_t seconds = unix_now();
    if (!app.preview_mode) start_version_cleanup(app);
    if (!app.recycle_bin) app.recycle_bin = system_recycle_bin();
    tidy_vault_trash(app.fs, *app.recycle_bin, history_writer(app), seconds);
    prune_kept_undo(*app.fs, std::chrono::system_clock::now());
    emit_event(app, app_events::VaultOpened{vault::lossy_utf8(location.native())});
}

}  // namespace tavrik
