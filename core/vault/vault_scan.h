#pragma once
// Bringing the note index up to date with the vault's files: every note of the tree is listed,
// only notes whose stamp differs from their entry are read, many on several threads, and the
// entries of notes that are gone are dropped. scan_vault works on an index; the background form
// scans against a snapshot of stamps on a worker and the owner merges the result later.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/vault/index_body.h"
#include "core/vault/link_lookup.h"
#include "core/vault/note_entry.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/fs.h"
#include "shared/processors.h"

namespace tavrik {

struct ScanItem {
    std::filesystem::path path;  // disk path
    std::optional<FileStamp> stamp;  // as read just before: its size stands for the file's
};

struct ScanRead {
    std::filesystem::path path;  // empty where the entry carries it (a scan filling an empty index)
    NoteEntry entry;             // its stamp is the item's; without path otherwise
};

using StampSnapshot = std::unordered_map<std::string, std::optional<FileStamp>, PathHash, PathEqual>;

struct ScanResult {
    std::filesystem::path root;
    VaultTree tree;
    LinkLookup lookup;  // empty when the caller's is kept
    // The digest the caller's lookup was built from, when the tree read had it too: `lookup`
    // is then left unmade, as it would hold the same. 0 otherwise.
    std::uint64_t kept_lookup_digest = 0;
    std::vector<ScanRead> reads;  // in scan order
    PathSet present;  // the listed notes' paths, viewing `tree`'s nodes (which stay put when it moves)
    StampSnapshot snapshot;
    // The snapshot's paths the scan did not find (list_gone), for an index that stored no entry
    // since the snapshot was taken: taking the result in looks at these entries only. Unset,
    // every entry is looked up in present.
    std::optional<std::vector<std::string>> gone;
    // A scan begun on an empty index builds the whole index itself (the reads are then empty),
    // so that taking it in is a swap.
    std::optional<VaultIndex> built;
    // The built index's entries as the index file holds them, when the scan's caller asked.
    std::optional<IndexEntriesBody> built_entries;
    // The built index's tag names (sorted, each once), made by the worker that sends the result.
    std::optional<std::vector<std::string>> built_tag_names;
};

// How far a background scan has come, for a progress line: the notes it has to look at once it
// has listed them, and those it has looked at (their stamps compared, or read). Written by the
// scan's threads, read by any.
struct ScanProgress {
    std::atomic<std::size_t> notes{0};
    std::atomic<std::size_t> looked_at{0};
};

struct DetachedScanOptions {
    // Threads that list the root's folders at once (read_vault_tree_in_parallel): only for a file
    // system whose list() may be called from several threads at a time. 0 or 1: this thread alone.
    unsigned tree_readers = 0;
    ScanProgress* progress = nullptr;
    // Makes the snapshot (in place of the one given) on a thread of its own while the tree is
    // listed and the link lookup built.
    std::function<StampSnapshot()> make_snapshot;
    // The tree_digest of the lookup the caller holds (0 for none): a tree read with that
    // digest has no lookup built.
    std::uint64_t kept_lookup_digest = 0;
};

// Starts a scan worker; none when no thread could be started.
using SpawnThread = std::function<std::optional<std::thread>(std::function<void()>)>;
std::optional<std::thread> spawn_thread(std::function<void()> work);

inline constexpr std::size_t kParallelScanItems = 64;
inline constexpr unsigned kMaxScanThreads = 8;
inline constexpr std::size_t kScanPieceItems = 8;
// A scan on one thread holds up no other: its pieces are longer, each one's own costs (the
// vault's root opened, the piece's lists) paid less often.
inline constexpr std::size_t kOneThreadPieceItems = 64;

// Returns the number of notes read. Reads on up to processors threads (at most kMaxScanThreads),
// as read_scan_items does.
std::size_t scan_vault(VaultIndex& index, Fs& fs, const std::vector<VaultTreeNode>& tree,
                       unsigned processors = logical_processors());
// The index's paths and stamps as its rows hold them, taken without a walk of the entries: the
// snapshot of them is made later, on any thread (snapshot_of).
StampRows index_stamp_rows(const VaultIndex& index);
StampSnapshot snapshot_of(StampRows rows);
// Reads the tree and builds the link lookup itself; touches no index.
ScanResult scan_vault_detached(Fs& fs, StampSnapshot snapshot, const DetachedScanOptions& options = {});
// Fills result.gone; on the worker, after the scan.
void list_gone(ScanResult& result);
// Keeps entries that changed since the snapshot (with gone listed, an entry whose note the scan
// did not find too, when its stamp differs from the snapshot's); returns the number of results
// stored. With
// an index built by the scan, the index becomes that one, with the entries stored here since
// the scan began carried over. The reads are left in the result, moved from, for the caller to
// free where it likes.
std::size_t apply_scan_result(VaultIndex& index, ScanResult& result);

std::optional<ScanRead> read_scan_item(const std::filesystem::path& root, Fs& fs, const ScanItem& item);

// Reads the items: on the calling thread below 64, otherwise on one thread per processor (at
// most 8, the calling thread among them) that take pieces of kScanPieceItems in turn; a worker
// that cannot start leaves its share to the others, a piece that faults contributes nothing.
// Results in item order.
std::vector<ScanRead> read_scan_items(const std::filesystem::path& root, Fs& fs, std::span<const ScanItem> items,
                                      unsigned processors = logical_processors(),
                                      const SpawnThread& spawn = spawn_thread);

// Runs task(c) for chunks 0..count-1, each on a worker of its own; chunk 0 on the calling
// thread (after the workers started) when first_on_caller. A chunk whose worker cannot start
// runs on the calling thread. Every worker is joined before it returns; tasks must not throw.
void run_chunk_tasks(std::size_t count, const std::function<void(std::size_t)>& task, bool first_on_caller,
                     const SpawnThread& spawn);

// Runs work on consecutive chunks of chunk_length items, each on a worker of its own, and
// concatenates their results in chunk order. A fault in a worker is raised again here once the
// workers are joined; a chunk whose worker cannot start runs on the calling thread.
template <typename Item, typename Work>
auto parallel_chunks(std::span<const Item> items, std::size_t chunk_length, Work work,
                     const SpawnThread& spawn = spawn_thread)
    -> decltype(work(std::span<const Item>())) {
    using Out = decltype(work(std::span<const Item>()));
    assert(chunk_length >= 1);
    std::vector<std::span<const Item>> chunks;
    for (std::size_t at = 0; at < items.size(); at += chunk_length) {
        chunks.push_back(items.subspan(at, std::min(chunk_length, items.size() - at)));
    }
    std::vector<Out> outs(chunks.size());
    std::vector<std::exception_ptr> faults(chunks.size());
    run_chunk_tasks(
        chunks.size(),
        [&](std::size_t c) {
            try {
                outs[c] = work(chunks[c]);
            } catch (...) {
                faults[c] = std::current_exception();
            }
        },
        false, spawn);
    for (auto& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
    Out all;
    for (Out& out : outs) all.insert(all.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    return all;
}

}  // namespace tavrik
