#include "core/vault/vault_scan.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <new>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "core/markdown/tags.h"
#include "core/vault/chunk_pool.h"
#include "core/vault/note_scan.h"
#include "core/vault/text_file.h"
#include "fs/vault_path.h"
#include "shared/thread_start.h"

namespace tavrik {
namespace {

// Runs work on the items: on the calling thread below kParallelScanItems, otherwise on up to
// one thread per processor (at most kMaxScanThreads), the calling thread among them, which take
// pieces of kScanPieceItems in turn, so a thread given slow notes holds up no others (of
// kOneThreadPieceItems on one thread). A piece that faults contributes nothing. Results in item
// order.
template <typename Item, typename Work>
auto run_in_pieces(std::span<const Item> items, const Work& work, unsigned processors, const SpawnThread& spawn)
    -> decltype(work(items)) {
    using Out = decltype(work(items));
    if (items.size() < kParallelScanItems) return work(items);
    const std::size_t piece_items = processors <= 1 ? kOneThreadPieceItems : kScanPieceItems;
    const std::size_t pieces = (items.size() + piece_items - 1) / piece_items;
    const std::size_t threads = std::min<std::size_t>(std::clamp(processors, 1u, kMaxScanThreads), pieces);
    std::vector<Out> outs(pieces);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> out_of_memory{false};
    run_chunk_tasks(
        threads,
        [&](std::size_t) {
            for (std::size_t p = next.fetch_add(1, std::memory_order_relaxed); p < pieces;
                 p = next.fetch_add(1, std::memory_order_relaxed)) {
                const std::size_t at = p * piece_items;
                try {
                    outs[p] = work(items.subspan(at, std::min(piece_items, items.size() - at)));
                } catch (const std::bad_alloc&) {
                    // Not a piece that faults: the whole scan ends, rather than leave its notes out.
                    outs[p].clear();
                    out_of_memory.store(true, std::memory_order_relaxed);
                } catch (const std::exception& e) {
                    outs[p].clear();
                    spdlog::error("A scan worker failed: {}", e.what());
                } catch (...) {
                    outs[p].clear();
                    spdlog::error("A scan worker failed");
                }
            }
        },
        true, spawn);
    if (out_of_memory.load(std::memory_order_relaxed)) throw std::bad_alloc();
    std::size_t total = 0;
    for (const auto& out : outs) total += out.size();
    Out all;
    all.reserve(total);
    for (auto& out : outs) all.insert(all.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    return all;
}

// The note at path (vault_path in the vault) read and its entry built; the stamp's size, read
// just before, stands for the file's.
std::optional<ScanRead> read_note(Fs& fs, const std::filesystem::path& path, std::string_view vault_path,
                                  const std::optional<FileStamp>& stamp) {
    auto text = read_scanned_note_at(fs, vault_path, stamp ? std::optional(stamp->size) : std::nullopt);
    if (!text) return std::nullopt;
    std::optional<ScanRead> read;
    read.emplace(ScanRead{path, build_note_entry(*text)});
    read->entry.stamp = stamp;
    return read;
}

// A piece of notes to check: those the reference knows have their stamps read a folder at a
// time (Fs::metadata_in), for the scan to compare with the reference's; a note whose stamp
// differs, or could not be read, or that the reference does not know, is read.
struct NotesToCheck {
    std::vector<std::optional<std::string>> vault_paths;
    std::vector<std::optional<FileStamp>> known;
    std::vector<std::optional<FsMeta>> metas;

    void add(std::optional<std::string> vault_path, std::optional<FileStamp> stamp) {
        vault_paths.push_back(std::move(vault_path));
        known.push_back(stamp);
    }

    void read_stamps(Fs& fs) {
        metas.assign(vault_paths.size(), std::nullopt);
        std::vector<std::size_t> group;
        std::vector<std::string_view> names;
        std::string_view folder;
        auto flush = [&] {
            if (group.empty()) return;
            std::vector<FsResult<FsMeta>> got = fs.metadata_in(folder, names);
            for (std::size_t g = 0; g < group.size() && g < got.size(); ++g) {
                if (got[g]) metas[group[g]] = std::move(*got[g]);
            }
            group.clear();
            names.clear();
        };
        for (std::size_t i = 0; i < vault_paths.size(); ++i) {
            if (!vault_paths[i] || !known[i]) continue;
            const std::string_view path = *vault_paths[i];
            const std::size_t slash = path.rfind('/');
            const std::string_view own_folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
            if (!group.empty() && own_folder != folder) flush();
            folder = own_folder;
            group.push_back(i);
            names.push_back(slash == std::string_view::npos ? path : path.substr(slash + 1));
        }
        flush();
    }
};

// Each read entry with its note's path: in the read (a background scan's reads), in the entry
// as the index keeps it, made on the workers (the read's own path empty), or beside the entry
// as index_insert_all takes it (scan_vault otherwise).
enum class ReadPaths { in_read, shared, beside };

template <ReadPaths kPaths>
auto with_path(const NodePath& path, NoteEntry&& entry) {
    if constexpr (kPaths == ReadPaths::beside) {
        return std::pair<std::string, NoteEntry>(path.native(), std::move(entry));
    } else if constexpr (kPaths == ReadPaths::shared) {
        entry.path = std::make_shared<const std::string>(path.native());
        return ScanRead{std::filesystem::path(), std::move(entry)};
    } else {
        return ScanRead{path.fs_path(), std::move(entry)};
    }
}

// The notes of the tree, each disk path entered into present (when given), checked and read on
// the scan workers (in pieces, as read_scan_items does); results in tree order, with their
// paths as kPaths places them. With shared paths each piece's entries are handed to `links`
// (when given) on its worker, while their links are at hand.
template <ReadPaths kPaths, typename Reference>
auto scan_notes(Fs& fs, const std::vector<VaultTreeNode>& tree, PathSet* present, bool skip_offline,
                unsigned processors, const Reference& reference_stamp, ScanProgress* progress = nullptr,
                InboundLinksFill* links = nullptr) {
    const std::filesystem::path root = fs.root();
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(tree, notes);
    if (progress) progress->notes.store(notes.size(), std::memory_order_relaxed);
    if (present) {
        present->reserve(present->size() + notes.size());
        for (const VaultTreeNode* note : notes) present->insert(std::string_view(note->path.native()));
    }
    auto chunk = [&](std::span<const VaultTreeNode* const> part) {
        std::vector<decltype(with_path<kPaths>(NodePath(), NoteEntry()))> out;
        out.reserve(part.size());
        NotesToCheck checks;
        for (const VaultTreeNode* note : part) {
            std::optional<std::string> vault_path = node_vault_path(root, note->path);
            std::optional<FileStamp> known = vault_path ? reference_stamp(note->path.native()) : std::nullopt;
            checks.add(std::move(vault_path), known);
        }
        checks.read_stamps(fs);
        std::vector<std::size_t> reads;
        std::vector<std::string_view> read_paths;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (!checks.vault_paths[i]) continue;
            if (const auto& meta = checks.metas[i]; checks.known[i] && meta) {
                if (skip_offline && meta->offline) continue;
                if (stamp_of(*meta) == checks.known[i]) continue;
            }
            reads.push_back(i);
            read_paths.push_back(*checks.vault_paths[i]);
        }
        // One opening of the vault's root for the piece's reads, not one a note.
        read_texts_with_meta(
            fs, read_paths, kNoteSizeLimit,
            [&](std::size_t r, FsResult<FsMeta> meta, std::string& text) {
                if (!meta || (skip_offline && meta->offline)) return;
                NoteEntry entry = build_note_entry(text);
                entry.stamp = stamp_of(*meta);
                out.push_back(with_path<kPaths>(part[reads[r]]->path, std::move(entry)));
            },
            !skip_offline);
        if constexpr (kPaths == ReadPaths::shared) {
            if (links && !out.empty()) {
                std::vector<const NoteEntry*> read;
                read.reserve(out.size());
                for (const ScanRead& item : out) read.push_back(&item.entry);
                links->add(read);
            }
        }
        if (progress) progress->looked_at.fetch_add(part.size(), std::memory_order_relaxed);
        return out;
    };
    return run_in_pieces(std::span<const VaultTreeNode* const>(notes), chunk, processors, spawn_thread);
}

std::vector<ScanRead> read_chunk(const std::filesystem::path& root, Fs& fs, std::span<const ScanItem> chunk) {
    std::vector<ScanRead> out;
    out.reserve(chunk.size());
    for (const ScanItem& item : chunk) {
        if (auto read = read_scan_item(root, fs, item)) out.push_back(std::move(*read));
    }
    return out;
}

// The reads stored in an index that holds no entries, in order. With the entries' paths
// shared (scan_notes), the index fills as index_insert_all fills an empty one, on two threads,
// finishing the count of their links in `links` (every read handed to it) when given.
void store_in_empty_index(VaultIndex& index, std::vector<ScanRead>& reads, bool paths_shared,
                          InboundLinksFill* links = nullptr) {
    if (paths_shared) {
        std::vector<NoteEntry> entries;
        entries.reserve(reads.size());
        for (ScanRead& read : reads) entries.push_back(std::move(read.entry));
        index_insert_all(index, std::move(entries), nullptr, links);
        return;
    }
    std::vector<std::pair<std::string, NoteEntry>> entries;
    entries.reserve(reads.size());
    for (ScanRead& read : reads) entries.emplace_back(read.path.native(), std::move(read.entry));
    index_insert_all(index, std::move(entries));
}

void settle_counts(VaultIndex& index, std::size_t before, std::size_t stored) {
    bool count_changed = index.entries.size() != before;
    if (count_changed) ++index.generation;
    if (stored > 0 || count_changed) index.dirty = true;
}

}  // namespace

std::optional<std::thread> spawn_thread(std::function<void()> work) {
    std::optional<std::thread> started = try_start_thread(FaultSite::chunk_threads, std::move(work));
    if (!started) spdlog::warn("A scan thread could not start; its share runs on the calling thread");
    return started;
}

void run_chunk_tasks(std::size_t count, const std::function<void(std::size_t)>& task, bool first_on_caller,
                     const SpawnThread& spawn) {
    // The default spawner's chunks go to the kept threads; a spawner of the caller's own (tests
    // make some fail) starts a thread per chunk.
    using Spawner = std::optional<std::thread> (*)(std::function<void()>);
    const Spawner* spawner = spawn.target<Spawner>();
    if (spawner && *spawner == &spawn_thread && run_on_chunk_pool(count, task)) return;
    std::vector<std::optional<std::thread>> workers(count);
    // A chunk's fault (memory running out) reaches the caller, as from the kept threads.
    std::vector<std::exception_ptr> faults(count);
    const auto join_all = [&] {
        for (auto& worker : workers) {
            if (worker && worker->joinable()) worker->join();
        }
    };
    std::size_t first_worker = first_on_caller ? 1 : 0;
    try {
        for (std::size_t c = first_worker; c < count; ++c) {
            workers[c] = spawn([&task, &faults, c] {
                try {
                    task(c);
                } catch (...) {
                    faults[c] = std::current_exception();
                }
            });
            if (!workers[c]) task(c);
        }
        if (first_on_caller && count > 0) task(0);
    } catch (...) {
        join_all();
        throw;
    }
    join_all();
    for (std::exception_ptr& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
}

std::optional<ScanRead> read_scan_item(const std::filesystem::path& root, Fs& fs, const ScanItem& item) {
    if (!vault_path_of(root, item.path)) return std::nullopt;
    auto vault_path = vault_path_of(fs.root(), item.path);
    if (!vault_path) return std::nullopt;
    return read_note(fs, item.path, *vault_path, item.stamp);
}

std::vector<ScanRead> read_scan_items(const std::filesystem::path& root, Fs& fs, std::span<const ScanItem> items,
                                      unsigned processors, const SpawnThread& spawn) {
    return run_in_pieces(
        items, [&](std::span<const ScanItem> chunk) { return read_chunk(root, fs, chunk); }, processors, spawn);
}

std::size_t scan_vault(VaultIndex& index, Fs& fs, const std::vector<VaultTreeNode>& tree, unsigned processors) {
    // Only entries the index had before can be missing from the tree: an empty index needs
    // no set of the notes present.
    const bool was_empty = index.entries.empty();
    // A scan on one thread fills the index on one too.
    const bool share_paths = was_empty && processors >= 2;
    PathSet present;
    PathSet* const listed = was_empty ? nullptr : &present;
    const auto reference = [&](std::string_view path) {
        const NoteEntry* entry = find_entry(index, path);
        return entry ? entry->stamp : std::nullopt;
    };
    std::size_t count = 0;
    if (share_paths) {
        // The links are counted by the workers as they read.
        InboundLinksFill links(index.inbound.changing());
        std::vector<ScanRead> reads =
            scan_notes<ReadPaths::shared>(fs, tree, listed, false, processors, reference, nullptr, &links);
        count = reads.size();
        store_in_empty_index(index, reads, true, &links);
    } else {
        auto entries = scan_notes<ReadPaths::beside>(fs, tree, listed, false, processors, reference);
        count = entries.size();
        index_insert_all(index, std::move(entries));
    }
    std::size_t before = index.entries.size();
    if (!was_empty) drop_missing_notes(index, present);
    settle_counts(index, before, count);
    return count;
}

StampRows index_stamp_rows(const VaultIndex& index) {
    if (index.rows.count == index.entries.size()) return stamp_rows(index.rows);
    // Rows that are not the entries' (an index filled some other way) are made again here.
    EntryRows rows;
    for (const auto& [id, entry] : index.entries) note_row(rows, id, entry);
    return stamp_rows(rows);
}

StampSnapshot snapshot_of(StampRows rows) {
    StampSnapshot snapshot;
    snapshot.reserve(rows.count);
    for (StampChunkRef& chunk : rows.chunks) {
        if (!chunk) continue;
        for (const StampRow& row : *chunk) {
            if (row.path) snapshot.emplace(*row.path, row.stamp);
        }
        chunk.reset();
    }
    return snapshot;
}

ScanResult scan_vault_detached(Fs& fs, StampSnapshot snapshot, const DetachedScanOptions& options) {
    ScanResult result;
    result.root = fs.root();
    std::exception_ptr snapshot_fault;
    std::optional<std::jthread> making;
    if (options.make_snapshot) {
        auto make = [&] {
            try {
                snapshot = options.make_snapshot();
            } catch (...) {
                snapshot_fault = std::current_exception();
            }
        };
        try {
            fault_point(FaultSite::chunk_threads, Fault::no_thread);
            making.emplace(make);
        } catch (const std::system_error&) {
            make();
        } catch (const std::bad_alloc&) {
            make();
        }
    }
    result.tree = options.tree_readers > 1 ? read_vault_tree_in_parallel(fs, options.tree_readers) : read_vault_tree(fs);
    if (options.kept_lookup_digest != 0 && tree_files_digest(result.tree.nodes) == options.kept_lookup_digest) {
        result.kept_lookup_digest = options.kept_lookup_digest;
    } else {
        result.lookup = build_link_lookup(result.root, result.tree.nodes);
    }
    making.reset();
    if (snapshot_fault) std::rethrow_exception(snapshot_fault);
    const unsigned processors = logical_processors();
    const bool build = snapshot.empty();
    const bool share_paths = build && processors >= 2;
    const auto reference = [&](std::string_view path) {
        auto it = snapshot.find(path);
        return it == snapshot.end() ? std::nullopt : it->second;
    };
    if (build) result.built.emplace();
    // A built index's links are counted by the workers as they read.
    std::optional<InboundLinksFill> links;
    if (share_paths) links.emplace(result.built->inbound.changing());
    result.reads =
        share_paths
            ? scan_notes<ReadPaths::shared>(fs, result.tree.nodes, &result.present, true, processors, reference,
                                            options.progress, &*links)
            : scan_notes<ReadPaths::in_read>(fs, result.tree.nodes, &result.present, true, processors, reference,
                                             options.progress);
    result.snapshot = std::move(snapshot);
    if (build) {
        store_in_empty_index(*result.built, result.reads, share_paths, links ? &*links : nullptr);
        result.reads.clear();
    }
    return result;
}

void list_gone(ScanResult& result) {
    result.gone.emplace();
    for (const auto& [path, stamp] : result.snapshot) {
        if (!result.present.contains(std::string_view(path))) result.gone->push_back(path);
    }
}

std::size_t apply_scan_result(VaultIndex& index, ScanResult& result) {
    if (result.built) {
        VaultIndex& built = *result.built;
        const std::size_t stored = built.entries.size();
        // Entries stored since the scan began (it began from none) win over what it read, when
        // their files are still there; what it read is there (it lists only what it found).
        for (const auto& [id, entry] : index.entries) {
            if (!entry.path) continue;
            std::filesystem::path path(*entry.path);
            if (result.present.contains(path)) index_insert(built, path, entry);
        }
        built.generation += index.generation + 1;
        built.dirty = index.dirty || stored > 0 || built.entries.size() != index.entries.size();
        index = std::move(built);
        result.built.reset();
        return stored;
    }
    std::size_t stored = 0;
    // The reads stay in the result, moved from, and go with it: freeing their paths here, on
    // the UI thread, stalled a frame for a quarter second at a million notes while the scan's
    // threads were freeing in the same heaps.
    for (ScanRead& read : result.reads) {
        const NoteEntry* live = find_entry(index, read.path);
        if (live) {
            auto seen = result.snapshot.find(std::string_view(read.path.native()));
            if (seen == result.snapshot.end() || live->edited || live->stamp != seen->second) continue;
        }
        index_insert(index, read.path, std::move(read.entry));
        ++stored;
    }
    std::size_t before = index.entries.size();
    if (result.gone) {
        for (const std::string& path : *result.gone) {
            const NoteEntry* live = find_entry(index, std::string_view(path));
            if (!live) continue;
            auto seen = result.snapshot.find(std::string_view(path));
            // One stored here since the snapshot was taken (its note written again) stays.
            if (seen != result.snapshot.end() && live->stamp == seen->second)
                (void)remove_note_entry(index, std::string_view(path));
        }
        result.gone.reset();
    } else {
        drop_missing_notes(index, result.present);
    }
    settle_counts(index, before, stored);
    return stored;
}

}  // namespace tavrik
