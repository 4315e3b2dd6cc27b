#include "app/process/vault/index_behind.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/vault_index.h"

namespace tavrik {

void finish_index_behind(IndexBehind& behind, std::optional<VaultIndex> index) {
    std::shared_ptr<RepaintWaker> waker;
    {
        std::lock_guard guard(behind.lock);
        behind.index = std::move(index);
        behind.done = true;
        waker = behind.waker;
    }
    behind.landed.notify_all();
    if (waker) waker->wake();
}

void wake_on_index_behind(IndexBehind& behind, std::shared_ptr<RepaintWaker> waker) {
    bool done = false;
    {
        std::lock_guard guard(behind.lock);
        behind.waker = waker;
        done = behind.done;
    }
    if (done && waker) waker->wake();
}

void take_in_index_behind(VaultIndex& index, VaultIndex landed) {
    const std::uint64_t generation = std::max(index.generation, landed.generation) + 1;
    const bool stored = !index.entries.empty();
    const bool dirty = index.dirty || stored || landed.dirty;
    for (auto& [id, entry] : index.entries) {
        if (!entry.path) continue;
        const std::string path = *entry.path;
        index_insert(landed, std::filesystem::path(path), std::move(entry));
    }
    landed.generation = generation;
    landed.dirty = dirty;
    index = std::move(landed);
}

namespace {

// Takes the landed entries (none when the reader gave up) into the index.
void take_in_landed(App& app, std::optional<VaultIndex> landed) {
    app.index_behind.reset();
    if (!landed) return;
    // Nothing stored meanwhile: the index is the file's as it is.
    const bool as_saved = app.index.entries.empty() && !app.index.dirty;
    take_in_index_behind(app.index, std::move(*landed));
    if (as_saved) {
        app.index.dirty = false;
        app.vault_state.index_file_generation = app.index.generation;
    }
}

}  // namespace

void settle_index_behind(App& app, std::chrono::milliseconds wait) {
    if (!app.index_behind) return;
    std::optional<VaultIndex> landed;
    {
        std::unique_lock guard(app.index_behind->lock);
        if (!app.index_behind->landed.wait_for(guard, wait, [&] { return app.index_behind->done; })) return;
        landed = std::move(app.index_behind->index);
    }
    take_in_landed(app, std::move(landed));
}

void wait_for_index_behind(App& app, double now) {
    if (!app.index_behind) return;
    {
        std::unique_lock guard(app.index_behind->lock);
        app.index_behind->landed.wait_for(guard, kIndexBehindWait, [&] { return app.index_behind->done; });
    }
    take_index_behind(app, now);
}

void take_index_behind(App& app, double now) {
    if (!app.index_behind) return;
    std::optional<VaultIndex> landed;
    {
        std::lock_guard guard(app.index_behind->lock);
        if (!app.index_behind->done) return;
        landed = std::move(app.index_behind->index);
    }
    SpanGuard span("index file: entries taken in");
    take_in_landed(app, std::move(landed));
    app.tags = tag_names_of(app.index);
    app.index_generation += 1;
    mark_links_panel_stale(app);
    // What changed since the file was written is looked for against its entries.
    if (scan_for_changes(app)) rescan_tail(app, app.tree.unaddressable, now);
}

}  // namespace tavrik
