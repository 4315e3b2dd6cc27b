#include "app/process/vault/startup_index.h"

#include <mutex>
#include <thread>

#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "core/vault/note_path.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_scan.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

struct Slot {
    std::mutex lock;
    std::optional<StartupIndex> result;
    bool closed = false;
};

Slot& startup_index_slot() {
    static Slot* s = new Slot();  // lives until the process ends; the thread may outlive main
    return *s;
}

bool startup_index_closed() {
    std::lock_guard guard(startup_index_slot().lock);
    return startup_index_slot().closed;
}

}  // namespace

void store_startup_index(StartupIndex result) {
    std::optional<StartupIndex> dropped;
    std::lock_guard guard(startup_index_slot().lock);
    if (startup_index_slot().closed) {
        dropped.emplace(std::move(result));
        return;
    }
    dropped = std::exchange(startup_index_slot().result, std::move(result));
}

void startup_index_job(std::filesystem::path vault) {
    const std::filesystem::path path = vault;
    std::string bytes;
    if (std::optional<std::filesystem::path> file = index_file_path(path)) bytes = read_index_bytes(*file);
    const std::string display = vault::lossy_utf8(path.native());
    VaultIndex index = index_from_bytes(bytes, display, path);
    std::vector<DecodedPictureSize> picture_sizes = picture_sizes_from_bytes(bytes, display);
    std::unordered_map<std::string, StoredFilter> stored_filters = stored_filters_from_bytes(bytes, display);
    DiskFs fs(path);
    VaultTree tree = read_vault_tree(fs);
    // An opening that came first read the vault itself and closed the slot: scanning now would
    // only take processors from its own background scan.
    if (startup_index_closed()) return;
    // A large vault with no index yet has its notes read after it opens, in the background
    // (rescan_vault): reading them here as well would only race that scan.
    if (!index.entries.empty() || note_nodes(tree.nodes).size() < kBackgroundFirstScanNotes)
        scan_vault(index, fs, tree.nodes);
    LinkLookup links = build_link_lookup(path, tree.nodes);
    store_startup_index(StartupIndex{path, std::move(index), std::move(tree), std::move(links), std::move(picture_sizes),
                                     std::move(stored_filters)});
}

void spawn_startup_index(std::filesystem::path vault) {
    std::error_code ec;
    if (!std::filesystem::is_directory(vault, ec)) return;
    try {
        std::thread(startup_index_job, std::move(vault)).detach();
    } catch (const std::system_error&) {
        // The slot stays empty; opening the vault reads it itself.
    }
}

std::optional<StartupIndex> take_startup_index(const std::filesystem::path& vault) {
    std::lock_guard guard(startup_index_slot().lock);
    if (!startup_index_slot().result || !same_path(startup_index_slot().result->path.native(), vault.native())) return std::nullopt;
    return std::exchange(startup_index_slot().result, std::nullopt);
}

void close_startup_index() {
    std::optional<StartupIndex> dropped;
    std::lock_guard guard(startup_index_slot().lock);
    startup_index_slot().closed = true;
    dropped = std::exchange(startup_index_slot().result, std::nullopt);
}

void reset_startup_index_for_tests() {
    std::lock_guard guard(startup_index_slot().lock);
    startup_index_slot().closed = false;
    startup_index_slot().result.reset();
}

}  // namespace tavrik
