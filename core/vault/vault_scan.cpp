#include "core/vault/vault_scan.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/markdown/tags.h"
#include "core/vault/note_scan.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

// The notes of the tree, each disk path entered into present, and the ones to read: those
// whose stamp is not the reference's. offline_skipped leaves cloud placeholders unread.
template <typename Reference>
std::vector<ScanItem> items_to_read(Fs& fs, const std::vector<VaultTreeNode>& tree, PathSet& present,
                                    bool skip_offline, Reference reference_stamp) {
    const std::filesystem::path root = fs.root();
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(tree, notes);
    std::vector<ScanItem> items;
    for (const VaultTreeNode* note : notes) {
        present.insert(note->path);
        auto vault_path = vault_path_of(root, note->path);
        if (!vault_path) {
            items.push_back({note->path, std::nullopt});
            continue;
        }
        auto meta = fs.metadata(*vault_path);
        if (!meta) {
            items.push_back({note->path, std::nullopt});
            continue;
        }
        if (skip_offline && meta->offline) continue;
        std::optional<FileStamp> stamp = stamp_of(*meta);
        if (stamp) {
            std::optional<FileStamp> known = reference_stamp(note->path);
            if (known && *known == *stamp) continue;
        }
        items.push_back({note->path, stamp});
    }
    return items;
}

std::vector<ScanRead> read_chunk(const std::filesystem::path& root, Fs& fs, std::span<const ScanItem> chunk) {
    std::vector<ScanRead> out;
    out.reserve(chunk.size());
    for (const ScanItem& item : chunk) {
        if (auto read = read_scan_item(root, fs, item)) out.push_back(std::move(*read));
    }
    return out;
}

void settle_counts(VaultIndex& index, std::size_t before, std::size_t stored) {
    bool count_changed = index.entries.size() != before;
    if (count_changed) ++index.generation;
    if (stored > 0 || count_changed) index.dirty = true;
}

}  // namespace

std::optional<std::thread> spawn_thread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error& e) {
        spdlog::warn("A scan thread could not start ({}); its share runs on the calling thread", e.what());
        return std::nullopt;
    }
}

void run_chunk_tasks(std::size_t count, const std::function<void(std::size_t)>& task, bool first_on_caller,
                     const SpawnThread& spawn) {
    std::vector<std::optional<std::thread>> workers(count);
    std::size_t first_worker = first_on_caller ? 1 : 0;
    for (std::size_t c = first_worker; c < count; ++c) {
        workers[c] = spawn([&task, c] { task(c); });
        if (!workers[c]) task(c);
    }
    if (first_on_caller && count > 0) task(0);
    for (auto& worker : workers) {
        if (worker) worker->join();
    }
}

unsigned logical_processors() { return std::max(1u, std::thread::hardware_concurrency()); }

std::optional<ScanRead> read_scan_item(const std::filesystem::path& root, Fs& fs, const ScanItem& item) {
    if (!vault_path_of(root, item.path)) return std::nullopt;
    auto text = read_scanned_note(fs, item.path);
    if (!text) return std::nullopt;
    NoteEntry entry = build_note_entry(*text);
    entry.stamp = item.stamp;
    return ScanRead{item.path, std::move(entry)};
}

std::vector<ScanRead> read_scan_items(const std::filesystem::path& root, Fs& fs, std::span<const ScanItem> items,
                                      unsigned processors, const SpawnThread& spawn) {
    if (items.size() < kParallelScanItems) return read_chunk(root, fs, items);
    std::size_t threads = std::clamp(processors, 1u, kMaxScanThreads);
    std::size_t length = items.size() / threads + (items.size() % threads != 0 ? 1 : 0);

    std::vector<std::span<const ScanItem>> chunks;
    for (std::size_t at = 0; at < items.size(); at += length) {
        chunks.push_back(items.subspan(at, std::min(length, items.size() - at)));
    }
    std::vector<std::vector<ScanRead>> outs(chunks.size());
    run_chunk_tasks(
        chunks.size(),
        [&](std::size_t c) {
            try {
                outs[c] = read_chunk(root, fs, chunks[c]);
            } catch (const std::exception& e) {
                outs[c].clear();
                spdlog::error("A scan worker failed: {}", e.what());
            } catch (...) {
                outs[c].clear();
                spdlog::error("A scan worker failed");
            }
        },
        true, spawn);
    std::vector<ScanRead> all;
    all.reserve(items.size());
    for (auto& out : outs) all.insert(all.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    return all;
}

std::size_t scan_vault(VaultIndex& index, Fs& fs, const std::vector<VaultTreeNode>& tree) {
    PathSet present;
    auto items = items_to_read(fs, tree, present, false, [&](const std::filesystem::path& path) {
        const NoteEntry* entry = find_entry(index, path);
        return entry ? entry->stamp : std::nullopt;
    });
    std::vector<ScanRead> reads = read_scan_items(fs.root(), fs, items);
    for (ScanRead& read : reads) index_insert(index, read.path, std::move(read.entry));
    std::size_t before = index.entries.size();
    drop_missing_notes(index, present);
    settle_counts(index, before, reads.size());
    return reads.size();
}

StampSnapshot index_stamps(const VaultIndex& index) {
    StampSnapshot snapshot;
    snapshot.reserve(index.entries.size());
    for (const auto& [id, entry] : index.entries) {
        if (entry.path) snapshot.emplace(*entry.path, entry.stamp);
    }
    return snapshot;
}

ScanResult scan_vault_detached(Fs& fs, StampSnapshot snapshot) {
    ScanResult result;
    result.root = fs.root();
    result.tree = read_vault_tree(fs);
    result.lookup = build_link_lookup(result.root, result.tree.nodes);
    auto items = items_to_read(fs, result.tree.nodes, result.present, true, [&](const std::filesystem::path& path) {
        auto it = snapshot.find(std::string_view(path.native()));
        return it == snapshot.end() ? std::nullopt : it->second;
    });
    result.reads = read_scan_items(result.root, fs, items);
    result.snapshot = std::move(snapshot);
    return result;
}

std::size_t apply_scan_result(VaultIndex& index, ScanResult& result) {
    std::size_t stored = 0;
    for (ScanRead& read : result.reads) {
        const NoteEntry* live = find_entry(index, read.path);
        if (live) {
            auto seen = result.snapshot.find(std::string_view(read.path.native()));
            if (seen == result.snapshot.end() || live->edited || live->stamp != seen->second) continue;
        }
        index_insert(index, read.path, std::move(read.entry));
        ++stored;
    }
    result.reads.clear();
    std::size_t before = index.entries.size();
    drop_missing_notes(index, result.present);
    settle_counts(index, before, stored);
    return stored;
}

}  // namespace tavrik
