#include "remote/remote_vault.h"

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <spdlog/spdlog.h>

#include "remote/remote_state.h"
#include "fs/vault_path.h"
#include "shared/detached_threads.h"
#include "shared/thread_start.h"

namespace tavrik::remote {

std::optional<std::string> vault_path_from_text(std::string text) { return normalize_vault_path(text); }

namespace {

// One opening's two sync threads, ended once: when its file system goes, or when the vaults
// are closed while something still holds it.
class SyncThreads {
public:
    SyncThreads(std::shared_ptr<RemoteState> state, std::thread send, std::thread take)
        : state_(std::move(state)), send_(std::move(send)), take_(std::move(take)) {}
    SyncThreads(const SyncThreads&) = delete;
    SyncThreads& operator=(const SyncThreads&) = delete;
    ~SyncThreads() {
        tell_stop();
        join();
    }

    // Their server calls and their naps end at once from here on.
    void tell_stop() {
        {
            // Under the lock: a thread between its look at the flag and its nap can't miss it.
            std::lock_guard g(state_->lock);
            state_->stop = true;
        }
        state_->poll_cut = true;
        wake_calls_stopped_by(&state_->stop);
        wake_calls_stopped_by(&state_->poll_cut);
        state_->wake.notify_all();
    }

    // Waits for both threads, then writes the state. Called again (what still holds the file
    // system may have written since), it writes the state again; racing another call, it
    // returns once the threads are gone.
    void close() {
        tell_stop();
        join();
        state_->save_sync_state(/*closing=*/true);
    }

private:
    void join() {
        std::lock_guard g(closing_);
        if (send_.joinable()) send_.join();
        if (take_.joinable()) take_.join();
    }

    std::shared_ptr<RemoteState> state_;
    std::mutex closing_;
    std::thread send_, take_;
};

// A version fetch that couldn't run for `why`: tried again when next asked for (the caller
// holds the lock).
void fetch_not_run(RemoteState& state, const std::string& mark, std::string_view why) {
    spdlog::warn("A page's versions or a version's text couldn't be fetched: {}", why);
    state.fetch_marks.erase(mark);
}

void fetch_ended_early(RemoteState& state, const std::string& mark, std::string_view why) {
    std::lock_guard g(state.lock);
    fetch_not_run(state, mark, why);
}

// One sync thread's loop, run so that running out of memory stops syncing rather than the
// program: what changed here stays recorded and is sent once the vault is opened again.
template <typename Loop>
auto sync_thread(FaultSite site, std::shared_ptr<RemoteState> state, Loop loop) {
    return [site, state = std::move(state), loop] {
        stop_calls_on(&state->stop);
        if (auto why = run_job(site, [&] { loop(*state); })) state->stop_syncing(*why);
    };
}

// The openings whose threads may still run, in this process. Never destroyed: the exit hook
// reads it while static objects go.
struct OpenVaults {
    std::mutex lock;
    std::vector<std::weak_ptr<SyncThreads>> open;
    bool hooked = false;
    pid_t process = 0;
};

OpenVaults& open_vaults() {
    static OpenVaults* const vaults = new OpenVaults;
    return *vaults;
}

// A forked child has none of the threads to wait for.
void close_at_exit() {
    if (getpid() == open_vaults().process) close_remote_vaults();
}

// The first opening hooks the process's exit: the hook runs before the static objects made
// until then (this library's record forms among them) are destroyed, which the threads read.
// The logger (made before the sync threads start) and the clock are made first, so they go
// after it.
void keep_open(const std::shared_ptr<SyncThreads>& threads) {
    OpenVaults& vaults = open_vaults();
    std::lock_guard g(vaults.lock);
    std::erase_if(vaults.open, [](const std::weak_ptr<SyncThreads>& w) { return w.expired(); });
    vaults.open.push_back(threads);
    if (vaults.hooked) return;
    (void)system_remote_clock();
    vaults.process = getpid();
    vaults.hooked = std::atexit(close_at_exit) == 0;
}

class RemoteFs final : public Fs, public RemoteVaultOps, public std::enable_shared_from_this<RemoteFs> {
public:
    RemoteFs(std::filesystem::path descriptor, std::shared_ptr<RemoteState> state, std::shared_ptr<SyncThreads> threads)
        : root_(std::move(descriptor)), state_(std::move(state)), threads_(std::move(threads)) {}

    // Closing waits for both sync threads (their server calls end once `stop` is set): after
    // it returns nothing of this opening changes the mirror or the state, so what is done
    // to the folder meanwhile is found by the next opening.
    ~RemoteFs() override { threads_->close(); }

    const std::filesystem::path& root() const override { return root_; }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override { return state_->disk.watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override {
        return state_->disk.open_read(path);
    }
    FsResult<std::string> read(std::string_view path) override { return state_->disk.read(path); }
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        return write_whole(path, bytes, std::nullopt);
    }
    // A whole file written for a save that set out at that count of the mirror's changes.
    FsResult<void> write_whole(std::string_view path, std::string_view bytes, std::optional<std::uint64_t> set_out) {
        return write_file(
            path, [&](std::string_view at, std::string_view whole) { return state_->disk.write(at, whole); }, bytes,
            Follows{set_out});
    }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return write_file(
            path, [&](std::string_view at, std::string_view whole) { return state_->disk.create_new(at, whole); },
            bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override {
        return write_file(path, [&](std::string_view at, std::string_view) { return state_->disk.append(at, bytes); },
                          std::nullopt);
    }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override {
        return state_->disk.list(folder);
    }
    FsResult<FsMeta> metadata(std::string_view path) override { return state_->disk.metadata(path); }
    bool exists(std::string_view path) override { return state_->disk.exists(path); }
    FsResult<void> create_dir(std::string_view path) override {
        return make_dir(path, [&] { return state_->disk.create_dir(path); });
    }
    FsResult<void> create_dir_all(std::string_view path) override {
        return make_dir(path, [&] { return state_->disk.create_dir_all(path); });
    }
    FsResult<void> rename(std::string_view from, std::string_view to) override {
        return move(from, to, [&] { return state_->disk.rename(from, to); });
    }
    FsResult<void> rename_new(std::string_view from, std::string_view to) override {
        return move(from, to, [&] { return state_->disk.rename_new(from, to); });
    }
    FsResult<void> remove(std::string_view path) override {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return state_->disk.remove(path);
        std::lock_guard g(state_->lock);
        FsResult<void> done = state_->disk.remove(path);
        if (!done) return done;
        if (auto id = state_->node_at(path)) state_->record_removal(*id);
        return done;
    }
    std::optional<std::filesystem::path> disk_path(std::string_view path) override {
        return state_->disk.disk_path(path);
    }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override {
        std::lock_guard g(state_->lock);
        state_->mark_unsaved();
        return {};
    }
    RemoteVaultOps* as_remote() override { return this; }

    std::uint64_t revision() const override { return state_->revision; }
    SyncStatus status() const override {
        std::lock_guard g(state_->lock);
        return state_->status;
    }
    // The window asks every frame: counted again only after something changed.
    std::uint64_t unsent_count() const override {
        std::lock_guard g(state_->lock);
        state_->recount();
        return state_->unsent_counted;
    }
    std::uint64_t page_count() const override {
        std::lock_guard g(state_->lock);
        state_->recount();
        return state_->pages_counted;
    }
    std::vector<std::string> take_notices() override {
        std::lock_guard g(state_->lock);
        return std::exchange(state_->notices, {});
    }
    std::optional<std::string> take_server_lost() override {
        std::lock_guard g(state_->lock);
        return std::exchange(state_->lost_notice, std::nullopt);
    }
    void send_this_computers_notes() override { state_->send_everything_as_new(); }
    std::vector<std::pair<std::string, std::string>> take_moves() override {
        std::lock_guard g(state_->lock);
        return std::exchange(state_->mirror_moves, {});
    }
    std::shared_ptr<Fs> saving_fs() override;
    bool can_write(std::string_view path) const override { return state_->check_can_write(path).ok(); }
    const std::string& server() const override { return state_->remote.server; }
    bool wait_sent(std::chrono::milliseconds most) override { return state_->wait_sent(most); }
    std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name) override {
        return state_->path_state(name);
    }
    std::optional<std::string> fetch_failure(std::string_view name) override { return state_->fetch_failure(name); }
    // What an open page's file holds is what another program's change of it is made from.
    void page_opened(std::string_view path) override {
        state_->live->page_opened(path);
        std::lock_guard g(state_->lock);
        const std::optional<std::string> page = state_->page_at(path);
        if (!page || !state_->live->holds_text(*page) || state_->file_texts.count(*page)) return;
        if (FsResult<std::string> bytes = state_->disk.read(path)) state_->file_texts[*page] = std::move(*bytes);
    }
    void page_closed(std::string_view path) override {
        state_->live->page_closed(path);
        std::lock_guard g(state_->lock);
        if (const std::optional<std::string> page = state_->page_at(path); page && !state_->live->holds_text(*page))
            state_->file_texts.erase(*page);
    }
    // A removal is taken in as it is told: looked at later, a missing file may be the whole
    // copy going. The rest waits for the send thread, which reads the files.
    void mirror_changed(std::vector<std::string> paths, bool all) override {
        std::lock_guard g(state_->lock);
        state_->outside_all = state_->outside_all || all;
        for (std::string& p : paths) {
            if (FsResult<FsMeta> meta = state_->disk.metadata(p); !meta && meta.kind() == FsErrorKind::not_found)
                (void)state_->take_in_path(p, true);
            else
                state_->outside_paths.insert(std::move(p));
        }
        state_->mark_unsaved();
    }
    std::optional<bool> take_in_file(std::string_view path) override {
        std::lock_guard g(state_->lock);
        const std::optional<std::string> page = state_->page_at(path);
        const bool live = page && state_->live->holds_text(*page);
        const bool waiting = state_->take_in_path(std::string(path), false);
        if (!live) return std::nullopt;
        return waiting;
    }
    std::optional<LiveSync> sync_page(std::string_view path, std::optional<std::string> text,
                                      std::optional<std::string> base) override {
        return state_->live->sync_page(path, std::move(text), std::move(base));
    }
    void set_stamp_keys(std::vector<std::string> keys) override {
        std::lock_guard g(state_->lock);
        state_->stamp_keys = std::move(keys);
    }
    void set_caret(std::string_view path, CharIdx anchor, CharIdx head) override {
        state_->live->set_caret(path, anchor, head);
    }
    // Whatever the vault met before the window was listening (a notice raised while it opened)
    // is looked at once at once.
    void set_remote_waker(std::function<void()> wake) override {
        {
            std::lock_guard g(state_->waker_lock);
            state_->waker = std::move(wake);
        }
        state_->wake_ui();
    }
    std::vector<RemoteVersionEntry> page_versions(std::string_view path) override {
        std::unique_lock g(state_->lock);
        const std::optional<std::string> page = state_->node_at(path);
        if (!page || state_->saved.nodes.at(*page).kind != NodeKind::Page || !state_->saved.nodes.at(*page).on_server)
            return {};
        std::vector<RemoteVersionEntry> out;
        bool fresh = false;
        if (auto it = state_->version_lists.find(*page); it != state_->version_lists.end()) {
            out = it->second.second;
            fresh = state_->clock->now() - it->second.first < std::chrono::seconds(5);
        }
        if (!fresh && state_->fetch_marks.insert("v/" + *page).second) {
            // The state goes with the call, before the count does.
            const bool started = try_start_detached(
                FaultSite::version_fetch, [counted = DetachedThreadTicket(), page = *page, state = state_]() mutable {
                    const std::shared_ptr<RemoteState> held = std::move(state);
                    stop_calls_on(&held->stop);
                    const std::string mark = "v/" + page;
                    if (auto why = run_job(FaultSite::version_fetch, [&] {
                            RemoteState::fetch_versions_thread(std::move(page), held);
                        }))
                        fetch_ended_early(*held, mark, *why);
                });
            if (!started) fetch_not_run(*state_, "v/" + *page, job_had_no_thread);
        }
        return out;
    }

    std::optional<std::string> page_version_text(std::string_view path, std::uint64_t n) override {
        std::lock_guard g(state_->lock);
        const std::optional<std::string> page = state_->node_at(path);
        if (!page || state_->saved.nodes.at(*page).kind != NodeKind::Page || !state_->saved.nodes.at(*page).on_server)
            return std::nullopt;
        if (auto it = state_->version_texts.find({*page, n}); it != state_->version_texts.end()) return it->second;
        const std::string mark = "t/" + *page + "/" + std::to_string(n);
        if (state_->fetch_marks.insert(mark).second) {
            const bool started = try_start_detached(
                FaultSite::version_fetch, [counted = DetachedThreadTicket(), page = *page, state = state_, n, mark]() mutable {
                    const std::shared_ptr<RemoteState> held = std::move(state);
                    stop_calls_on(&held->stop);
                    if (auto why = run_job(FaultSite::version_fetch, [&] {
                            RemoteState::fetch_version_thread(std::move(page), held, n);
                        }))
                        fetch_ended_early(*held, mark, *why);
                });
            if (!started) fetch_not_run(*state_, mark, job_had_no_thread);
        }
        return std::nullopt;
    }

private:
    // A file written or appended to: hidden paths (the program's own state) are kept here and
    // never sent; elsewhere only kept kinds, and the disk change and its recording happen under
    // one lock, so the mirror and the state agree. `bytes`: what the file now holds, none to
    // read it back (an append). `follows`: a whole file written to a place the sync has just
    // moved its file from goes where the file went (RemoteState::moved_save_place).
    struct Follows {
        std::optional<std::uint64_t> set_out;
    };
    template <typename Disk>
    FsResult<void> write_file(std::string_view path, Disk disk, std::optional<std::string_view> bytes,
                              std::optional<Follows> follows = std::nullopt) {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return disk(path, bytes.value_or(""));
        if (!kept_kind(path)) return FsError{FsErrorKind::invalid_input, std::string(kNotKept)};
        std::lock_guard g(state_->lock);
        std::string at(path);
        std::optional<std::string> held;
        if (follows) {
            if (std::optional<MovedSave> moved = state_->moved_save_place(path, bytes.value_or(""), follows->set_out)) {
                if (moved->overtaken) return {};
                at = std::move(moved->path);
                held = std::move(moved->bytes);
                if (held) bytes = *held;
            }
        }
        FsResult<void> done = disk(at, bytes.value_or(""));
        if (!done) return done;
        if (bytes) {
            state_->record_local_change(at, *bytes);
            return done;
        }
        FsResult<std::string> whole = state_->disk.read(at);
        if (!whole) return std::move(whole).take_fs_error();
        state_->record_local_change(at, *whole);
        return done;
    }

    // A rename or move: a node leaves or arrives when it crosses into or out of a hidden folder.
    template <typename Disk>
    FsResult<void> move(std::string_view from, std::string_view to, Disk disk) {
        if (has_hidden_component(from) && has_hidden_component(to)) return disk();
        {
            std::lock_guard g(state_->lock);
            if (!role_writes(state_->saved.role)) return FsError{FsErrorKind::permission_denied, std::string(kReadOnly)};
        }
        if (!has_hidden_component(to)) {
            FsResult<FsMeta> meta = state_->disk.metadata(from);
            if (!(meta && meta->is_dir) && !kept_kind(to)) return FsError{FsErrorKind::invalid_input, std::string(kNotKept)};
        }
        std::lock_guard g(state_->lock);
        FsResult<void> done = disk();
        if (done) state_->record_rename(from, to);
        return done;
    }

    template <typename Disk>
    FsResult<void> make_dir(std::string_view path, Disk disk) {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return disk();
        std::lock_guard g(state_->lock);
        FsResult<void> done = disk();
        if (!done) return done;
        (void)state_->record_folder(std::string(path));
        state_->mark_unsaved();
        return done;
    }

    std::filesystem::path root_;
    std::shared_ptr<RemoteState> state_;
    std::shared_ptr<SyncThreads> threads_;
};

// The vault as a save that set out at a count of the mirror's changes sees it: the same in
// all but where its whole files are written.
class SetOutFs final : public Fs {
public:
    SetOutFs(std::shared_ptr<RemoteFs> fs, std::uint64_t set_out) : fs_(std::move(fs)), set_out_(set_out) {}

    const std::filesystem::path& root() const override { return fs_->root(); }
    bool is_on_disk() const override { return fs_->is_on_disk(); }
    std::optional<WatchSpec> watch_spec() const override { return fs_->watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override { return fs_->open_read(path); }
    FsResult<std::string> read(std::string_view path) override { return fs_->read(path); }
    FsResult<FsMeta> read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline) override {
        return fs_->read_with_meta(path, bytes, max_bytes, read_offline);
    }
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        return fs_->write_whole(path, bytes, set_out_);
    }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return fs_->create_new(path, bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override { return fs_->append(path, bytes); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override { return fs_->list(folder); }
    FsResult<FsMeta> metadata(std::string_view path) override { return fs_->metadata(path); }
    std::vector<FsResult<FsMeta>> metadata_in(std::string_view folder, std::span<const std::string_view> names) override {
        return fs_->metadata_in(folder, names);
    }
    bool exists(std::string_view path) override { return fs_->exists(path); }
    FsResult<void> create_dir(std::string_view path) override { return fs_->create_dir(path); }
    FsResult<void> create_dir_all(std::string_view path) override { return fs_->create_dir_all(path); }
    FsResult<void> rename(std::string_view from, std::string_view to) override { return fs_->rename(from, to); }
    FsResult<void> rename_new(std::string_view from, std::string_view to) override { return fs_->rename_new(from, to); }
    FsResult<void> remove(std::string_view path) override { return fs_->remove(path); }
    std::optional<std::filesystem::path> disk_path(std::string_view path) override { return fs_->disk_path(path); }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return fs_->flush(); }
    RemoteVaultOps* as_remote() override { return fs_.get(); }

private:
    std::shared_ptr<RemoteFs> fs_;
    std::uint64_t set_out_;
};

std::shared_ptr<Fs> RemoteFs::saving_fs() {
    std::uint64_t set_out = 0;
    {
        std::lock_guard g(state_->lock);
        set_out = state_->mirror_changes;
    }
    return std::make_shared<SetOutFs>(shared_from_this(), set_out);
}

}  // namespace

Result<std::shared_ptr<Fs>> open_remote(const std::filesystem::path& descriptor, std::shared_ptr<Client> client,
                                        RemoteTimings timings) {
    Result<Remote> remote = read_remote_descriptor(descriptor);
    if (!remote) return make_error(remote.error());
    if (!is_usable_vault_id(remote->vault)) return make_error("that remote vault's id can't be right");
    const std::filesystem::path folder = descriptor.parent_path();
    if (folder.empty()) return make_error("the remote vault's folder wasn't found");
    std::error_code ec;
    for (const char* sub : {"vault", "sync/pages", "sync/outgoing"}) {
        std::filesystem::create_directories(folder / sub, ec);
        if (ec) return make_error(ec.message());
    }
    auto state = std::make_shared<RemoteState>(std::move(*remote), folder, std::move(client), timings);
    state->mirror_identity = folder_identity(folder / "vault");
    state->generation = next_generation(state->sync_dir());
    state->live = make_live_pages(std::weak_ptr<LiveHost>(state), timings.live);
    state->load();
    state->save_sync_state();
    // spdlog's registry is made on its first use: here, not by two sync threads at once.
    (void)spdlog::default_logger_raw();
    // Without one of its threads the vault still opens, its notes as this computer keeps them;
    // its status says why nothing syncs.
    std::optional<std::thread> send =
        try_start_thread(FaultSite::sync_send, sync_thread(FaultSite::sync_send, state, [](RemoteState& s) { s.send_loop(); }));
    if (!send) state->stop_syncing(job_had_no_thread);
    std::optional<std::thread> take =
        try_start_thread(FaultSite::sync_take, sync_thread(FaultSite::sync_take, state, [](RemoteState& s) { s.take_loop(); }));
    if (!take) state->stop_syncing(job_had_no_thread);
    auto threads = std::make_shared<SyncThreads>(state, send ? std::move(*send) : std::thread(),
                                                 take ? std::move(*take) : std::thread());
    keep_open(threads);
    return std::shared_ptr<Fs>(std::make_shared<RemoteFs>(descriptor, std::move(state), std::move(threads)));
}

void close_remote_vaults() {
    std::vector<std::shared_ptr<SyncThreads>> open;
    {
        OpenVaults& vaults = open_vaults();
        std::lock_guard g(vaults.lock);
        for (const std::weak_ptr<SyncThreads>& w : vaults.open)
            if (std::shared_ptr<SyncThreads> threads = w.lock()) open.push_back(std::move(threads));
        vaults.open.clear();
    }
    // All told first, so their calls end together rather than one vault after another.
    for (const auto& threads : open) threads->tell_stop();
    for (const auto& threads : open) threads->close();
}

}  // namespace tavrik::remote
