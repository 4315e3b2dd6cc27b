#include "app/process/vault/startup_index.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "app/process/logging/log.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "core/vault/note_path.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_scan.h"
#include "fs/atomic_write.h"
#include "fs/disk_fs.h"
#include "shared/processors.h"

namespace tavrik {
namespace {

struct Slot {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<StartupIndex> result;
    // The vault a spawned reader is working on, until it has stored its result or given up, and
    // which spawning that was.
    std::optional<std::filesystem::path> reading;
    std::uint64_t reader_turn = 0;
    bool closed = false;
    // The last reader ran out of memory and gave up; the opening reads the vault itself.
    bool ran_out = false;
};

Slot& startup_index_slot() {
    static Slot* s = new Slot();  // lives until the process ends; the thread may outlive main
    return *s;
}

bool startup_index_closed() {
    std::lock_guard guard(startup_index_slot().lock);
    return startup_index_slot().closed;
}

// Ends a spawned reader's turn however its body ends, waking an opening that waits for it.
struct ReadingEnds {
    std::uint64_t turn;
    ~ReadingEnds() {
        Slot& slot = startup_index_slot();
        {
            std::lock_guard guard(slot.lock);
            if (slot.reader_turn == turn) slot.reading.reset();
        }
        slot.changed.notify_all();
    }
};

void spawned_reader(std::filesystem::path vault, std::uint64_t turn) {
    ReadingEnds ends{turn};
    try {
        startup_index_job(std::move(vault));
    } catch (const std::bad_alloc&) {
        // Only this reader ends; the opening finds no result and reads the vault itself.
        std::lock_guard guard(startup_index_slot().lock);
        startup_index_slot().ran_out = true;
    }
}

}  // namespace

void store_startup_index(StartupIndex result) {
    std::optional<StartupIndex> dropped;
    {
        std::lock_guard guard(startup_index_slot().lock);
        if (startup_index_slot().closed) {
            dropped.emplace(std::move(result));
            return;
        }
        dropped = std::exchange(startup_index_slot().result, std::move(result));
    }
    startup_index_slot().changed.notify_all();
}

// Threads that read the root's folders at once (the lister and more): three at least, and one
// for each processor the index decode leaves beside them, up to eight.
unsigned tree_readers() { return std::clamp(logical_processors(), 6u, 11u) - 3; }

void startup_index_job(std::filesystem::path vault, std::uint64_t entries_behind) {
    const std::filesystem::path path = vault;
    DiskFs fs(path);
    // The folders are listed and their link lookup built (its keys made as they are listed) on a
    // second thread, and the workers it starts, while this one decodes the index file.
    VaultTree tree;
    LinkLookup links;
    std::jthread lister;
    std::atomic<bool> lister_ran_out{false};
    try {
        lister = std::jthread([&tree, &links, &fs, &path, &lister_ran_out] {
            try {
                VaultTreeLinks read = read_vault_tree_with_links(fs, path, tree_readers());
                tree = std::move(read.tree);
                links = std::move(read.links);
            } catch (const std::bad_alloc&) {
                lister_ran_out = true;
            }
        });
    } catch (const std::system_error&) {
    }
    auto bytes = std::make_unique<std::string>();
    if (std::optional<std::filesystem::path> file = index_file_path(path)) *bytes = read_index_bytes(*file);
    const std::string display = vault::lossy_utf8(path.native());
    std::optional<IndexEntriesLater> later;
    IndexFileParts parts = index_parts_but_entries(std::move(bytes), display, path, later);
    // A small body's entries are decoded beside the listing; a large one's after it, once the
    // result is stored, so that on few processors the listing has them to itself and the first
    // frame waits for the tree alone.
    if (later && entries_body_length(*later) < entries_behind) {
        parts.index = index_entries_later(std::move(*later));
        later.reset();
    }
    if (lister.joinable()) {
        lister.join();
        if (lister_ran_out) throw std::bad_alloc();
    } else {
        tree = read_vault_tree(fs);
        links = build_link_lookup(path, tree.nodes);
    }
    // An opening that came first read the vault itself and closed the slot.
    if (startup_index_closed()) return;
    // A kept index is shown as it is and checked against the notes by the background scan that
    // follows every opening with one. A vault with no index yet has its notes read here when it
    // is small; a large one is read after it opens, in the background (rescan_vault).
    if (!later && parts.index.entries.empty() && !first_scan_in_background(tree.nodes))
        scan_vault(parts.index, fs, tree.nodes);
    std::shared_ptr<IndexBehind> behind = later ? std::make_shared<IndexBehind>() : nullptr;
    store_startup_index(StartupIndex{path, std::move(parts.index), std::move(tree), std::move(links),
                                     std::move(parts.picture_sizes), std::move(parts.stored_filters),
                                     std::move(parts.stored_filters_reader), true, behind});
    // Not decoded for nobody: a result the slot dropped, or an opening that let go of it.
    if (behind && behind.use_count() > 1) {
        std::optional<VaultIndex> index;
        try {
            index = index_entries_later(std::move(*later));
        } catch (const std::bad_alloc&) {
            // The opening scans every note instead, as on a first start.
        }
        later.reset();
        finish_index_behind(*behind, std::move(index));
    }
    // Off the start: the opening no longer waits for this walk of the whole vault.
    remove_write_temporaries_of(path);
}

void remove_write_temporaries_of(const std::filesystem::path& vault) {
    const std::size_t removed = remove_stale_write_temporaries(vault);
    if (removed == 0) return;
    std::filesystem::path name = vault.filename();
    log_at(LogLevel::Info, kAppLogTarget,
           "Removed " + std::to_string(removed) + " unfinished write file(s) from " +
               vault::lossy_utf8(name.empty() ? vault.native() : name.native()));
}

void spawn_write_temporaries_removal(std::filesystem::path vault) {
    try {
        std::thread([vault = std::move(vault)] { remove_write_temporaries_of(vault); }).detach();
    } catch (const std::system_error&) {
        remove_write_temporaries_of(vault);
    }
}

void spawn_startup_index(std::filesystem::path vault) {
    std::error_code ec;
    if (!std::filesystem::is_directory(vault, ec)) return;
    Slot& slot = startup_index_slot();
    std::uint64_t turn = 0;
    {
        std::lock_guard guard(slot.lock);
        if (slot.closed) return;
        slot.reading = vault;
        turn = ++slot.reader_turn;
    }
    try {
        std::thread(spawned_reader, std::move(vault), turn).detach();
    } catch (const std::system_error&) {
        // The slot stays empty; opening the vault reads it itself.
        std::lock_guard guard(slot.lock);
        if (slot.reader_turn == turn) slot.reading.reset();
    }
}

std::optional<StartupIndex> take_startup_index(const std::filesystem::path& vault) {
    std::lock_guard guard(startup_index_slot().lock);
    if (!startup_index_slot().result || !same_path(startup_index_slot().result->path.native(), vault.native())) return std::nullopt;
    return std::exchange(startup_index_slot().result, std::nullopt);
}

std::optional<StartupIndex> await_startup_index(const std::filesystem::path& vault) {
    Slot& slot = startup_index_slot();
    {
        std::unique_lock guard(slot.lock);
        slot.changed.wait(guard, [&] {
            return slot.result || slot.closed || !slot.reading || !same_path(slot.reading->native(), vault.native());
        });
    }
    return take_startup_index(vault);
}

void close_startup_index() {
    std::optional<StartupIndex> dropped;
    {
        std::lock_guard guard(startup_index_slot().lock);
        startup_index_slot().closed = true;
        dropped = std::exchange(startup_index_slot().result, std::nullopt);
    }
    startup_index_slot().changed.notify_all();
}

bool take_startup_index_shortage() {
    std::lock_guard guard(startup_index_slot().lock);
    return std::exchange(startup_index_slot().ran_out, false);
}

void reset_startup_index_for_tests() {
    std::lock_guard guard(startup_index_slot().lock);
    startup_index_slot().closed = false;
    startup_index_slot().result.reset();
}

}  // namespace tavrik
