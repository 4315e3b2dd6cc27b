#include "app/process/vault/switch_vault.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <sys/stat.h>

#include "app/process/record/app.h"
#include "app/process/logging/log.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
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

bool spawn_vault_scan(App& app) {
    if (!app.vault_path || !app.fs || !app.fs->is_on_disk() || app.scan_rx) return false;
    if (app.last_scan_at && std::chrono::steady_clock::now() - *app.last_scan_at <
                                std::chrono::duration<double>(kRescanPause)) {
        return false;
    }
    auto [tx, rx] = make_channel<ScanResult>();
    std::shared_ptr<Fs> fs = app.fs;
    std::shared_ptr<RepaintWaker> waker = app.waker;
    StampSnapshot snapshot = index_stamps(app.index);
    // The index file is saved once a built index is taken in: its entries are encoded here.
    const bool saves = app.persists && !app.preview_mode;
    try {
        std::thread([fs = std::move(fs), snapshot = std::move(snapshot), tx = std::move(tx),
                     waker = std::move(waker), saves]() mutable {
            ScanResult result = scan_vault_detached(*fs, std::move(snapshot));
            fs.reset();
            if (saves && result.built) result.built_entries = encode_index_entries(*result.built);
            tx.send(std::move(result));
            if (waker) waker->wake();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    app.scan_rx = std::move(rx);
    app.scan_generation = app.index_generation;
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

// Frees the leftovers on a thread of their own; here when no thread can start.
void free_elsewhere(ScanLeftovers left) {
    try {
        std::thread([gone = std::move(left)] {}).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace

void take_scan_result(App& app, double now) {
    if (!app.scan_rx) return;
    Received<ScanResult> got = app.scan_rx->try_recv();
    if (got.status == RecvStatus::Empty) return;
    app.scan_rx.reset();
    if (!got.has_value()) return;
    if (app.scan_generation != app.index_generation) {
        // Read before the index last changed here: scan again for what the vault holds now.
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
    apply_scan_result(app.index, *got.value);
    if (whole && encoded) {
        app.vault_state.prepared_index_entries = std::make_shared<PreparedIndexEntries>(
            PreparedIndexEntries{std::move(*encoded), app.index.generation, app.index.entries.size()});
    }
    app.tags = tag_names_of(app.index);
    ScanLeftovers left{std::exchange(app.tree, std::move(got.value->tree)),
                       std::exchange(app.links, std::move(got.value->lookup)), std::move(*got.value)};
    free_elsewhere(std::move(left));
    // Pictures found again, failures retried, changed files decoded again.
    refresh_pictures(*app.images);
    rescan_tail(app, app.tree.unaddressable, now);
    app.vault_state.prepared_index_entries.reset();
}

}  // namespace tavrik
