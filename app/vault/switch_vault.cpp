#include "app/vault/switch_vault.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <sys/stat.h>

#include "app/record/app.h"
#include "app/logging/log.h"
#include "app/not_built/not_in_build.h"
#include "app/vault/index_copy.h"
#include "app/vault/startup_index.h"
#include "app/timing/timing_seam.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_scan.h"
#include "fs/disk_fs.h"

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

std::vector<std::string> sorted_tags(const VaultIndex& index) {
    std::vector<std::string> tags;
    tags.reserve(index.tags.size());
    for (const auto& [key, notes] : index.tags) {
        if (!notes.notes.empty()) tags.push_back(notes.name);
    }
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

void switch_vault(App& app, const std::filesystem::path& vault, double now) {
    std::error_code ec;
    if (!std::filesystem::exists(vault, ec)) {
        log_at(LogLevel::Info, "tavrik_app::app", "There's no vault at " + vault.string());
        set_status(app, "There's no vault at " + vault.string(), now);
        return;
    }
    if (!std::filesystem::is_directory(vault, ec)) {
        note_not_in_build("opening encrypted and remote vaults");
        set_status(app, "Only folder vaults open in this build", now);
        return;
    }
    std::shared_ptr<Fs> fs = std::make_shared<DiskFs>(vault);
    // Leftovers of writes a crash cut short; a young one may still be another process's write.
    if (std::size_t removed = remove_stale_write_temporaries(vault)) {
        log_at(LogLevel::Info, "tavrik_app::app",
               "Removed " + std::to_string(removed) + " unfinished write file(s) from " + vault.string());
    }
    std::optional<StartupIndex> early = take_startup_index(vault);
    close_startup_index();
    if (early) {
        app.index = std::move(early->index);
        app.tree = std::move(early->tree);
        app.links = std::move(early->links);
    } else {
        std::string bytes;
        if (std::optional<std::filesystem::path> file = index_file_path(vault)) bytes = read_index_bytes(*file);
        app.index = index_from_bytes(bytes, vault::lossy_utf8(vault.native()), vault);
        app.tree = read_vault_tree(*fs);
        scan_vault(app.index, *fs, app.tree.nodes);
        app.links = build_link_lookup(vault, app.tree.nodes);
    }
    app.tags = sorted_tags(app.index);
    app.fs = std::move(fs);
    app.vault_path = vault;
    app.index_generation += 1;
    app.scan_rx.reset();
    app.last_scan_at.reset();
    app.view = InterimView{};
    log_at(LogLevel::Info, "tavrik_app::app", "Opened the vault " + vault.string());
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
    try {
        std::thread([fs = std::move(fs), snapshot = std::move(snapshot), tx = std::move(tx),
                     waker = std::move(waker)]() mutable {
            ScanResult result = scan_vault_detached(*fs, std::move(snapshot));
            fs.reset();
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

void take_scan_result(App& app) {
    if (!app.scan_rx) return;
    Received<ScanResult> got = app.scan_rx->try_recv();
    if (got.status == RecvStatus::Empty) return;
    app.scan_rx.reset();
    if (!got.has_value() || app.scan_generation != app.index_generation) return;
    SpanGuard span("rescan: taken in");
    app.index_generation += 1;
    app.last_scan_at = std::chrono::steady_clock::now();
    apply_scan_result(app.index, *got.value);
    app.tags = sorted_tags(app.index);
    app.tree = std::move(got.value->tree);
    app.links = std::move(got.value->lookup);
}

void save_index(App& app) {
    if (!app.persists || !app.vault_path || !app.fs || !app.fs->is_on_disk() || !app.writers) return;
    std::optional<std::filesystem::path> file = index_file_path(*app.vault_path);
    if (!file) return;
    spawn_index_file_writer(*app.writers, *file, index_to_bytes(app.index, vault::lossy_utf8(app.vault_path->native())));
}

void save_workspace(App&) { note_not_in_build("the session and workspace files"); }

}  // namespace tavrik
