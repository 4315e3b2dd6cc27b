#include "core/vault/state_writer.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

#include "core/vault/path_compare.h"
#include "fs/fs.h"
#include "fs/state_writes.h"

namespace tavrik {
namespace {

thread_local const StateWriter* current_writer = nullptr;

bool same_key(const std::filesystem::path& a, const std::filesystem::path& b) {
    return same_path(a.native(), b.native());
}

std::string dropped_message() { return "it wasn't written: its vault was closed first"; }

}  // namespace

StateWriter::StateWriter(bool start_thread) : may_start_(start_thread) {}

StateWriter::~StateWriter() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

StateWriter& StateWriter::process() {
    // Never destroyed: jobs of closed vaults still run until the process ends. At exit the queue
    // gets two seconds to settle before the process's statics go, so that no job is still
    // running, or logging, while they are torn down. The logger is made first, so that it is
    // torn down after that wait.
    // A forked child has no writer thread: its writer starts afresh (see after_fork_in_child).
    static StateWriter* writer = [] {
        (void)spdlog::default_logger_raw();
        auto* made = new StateWriter();
        std::atexit([] { (void)process().wait(std::chrono::steady_clock::now() + std::chrono::seconds(2)); });
        pthread_atfork([] { process().lock_.lock(); }, [] { process().lock_.unlock(); },
                       [] { process().after_fork_in_child(); });
        return made;
    }();
    return *writer;
}

void StateWriter::after_fork_in_child() {
    // The forking thread holds the lock (taken before the fork), so the queue is whole. The
    // parent writes what it queued. The thread, condition and lock are rebuilt in place, the
    // old ones never destroyed: they name a thread the child lacks.
    // The parent's jobs are parked, never run nor destroyed here: their captures belong to it.
    static auto* parked = new std::vector<WriteJob>();
    for (WriteJob& job : queue_) parked->push_back(std::move(job));
    for (WriteJob& job : kept_) parked->push_back(std::move(job));
    queue_.clear();
    kept_.clear();
    new (&thread_) std::thread();
    new (&changed_) std::condition_variable();
    new (&lock_) std::mutex();
    failures_.clear();
    busy_ = false;
    running_vault_ = nullptr;
    started_ = false;
    stopping_ = false;
    running_ = false;
    current_writer = nullptr;
}

void StateWriter::start_once() {
    std::lock_guard guard(lock_);
    if (started_) return;
    started_ = true;
    if (!may_start_) return;
    try {
        thread_ = std::thread([this] { state_writer_loop(); });
        running_ = true;
    } catch (const std::exception& e) {
        spdlog::error("The state-file writer could not start ({}); state files are written at once", e.what());
    }
}

void StateWriter::queue(std::filesystem::path path, bool urgent, StateJob job, const Fs* vault) {
    start_once();
    if (!running_) {
        WriteJob now{std::move(path), std::move(job), urgent, vault};
        {
            std::lock_guard guard(lock_);
            std::erase_if(kept_, [&](const WriteJob& k) { return same_key(k.path, now.path); });
        }
        run_and_settle(std::move(now));
        return;
    }
    {
        std::lock_guard guard(lock_);
        std::erase_if(kept_, [&](const WriteJob& k) { return same_key(k.path, path); });
        auto same = std::find_if(queue_.begin(), queue_.end(),
                                 [&](const WriteJob& q) { return same_key(q.path, path); });
        if (same != queue_.end()) {
            same->job = std::move(job);
            same->vault = vault;
        } else if (urgent) {
            auto after = std::find_if(queue_.begin(), queue_.end(), [](const WriteJob& q) { return !q.urgent; });
            queue_.insert(after, WriteJob{std::move(path), std::move(job), true, vault});
        } else {
            queue_.push_back(WriteJob{std::move(path), std::move(job), false, vault});
        }
    }
    changed_.notify_all();
}

bool StateWriter::wait(std::optional<StateDeadline> deadline) {
    if (current_writer == this) return true;
    std::unique_lock guard(lock_);
    if (!started_) return true;
    while (busy_ || !queue_.empty()) {
        if (!deadline) {
            changed_.wait(guard);
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= *deadline) return false;
        changed_.wait_for(guard, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
    }
    return true;
}

std::vector<StateWriteFailure> StateWriter::take_failures() {
    std::lock_guard guard(lock_);
    return std::exchange(failures_, {});
}

std::size_t StateWriter::retry_failed() {
    std::vector<WriteJob> kept;
    {
        std::lock_guard guard(lock_);
        kept = std::exchange(kept_, {});
    }
    for (WriteJob& job : kept) queue(std::move(job.path), job.urgent, std::move(job.job), job.vault);
    return kept.size();
}

std::vector<StateWriteFailure> StateWriter::drop_vault(const Fs& vault) {
    std::vector<WriteJob> dropped;
    {
        std::unique_lock guard(lock_);
        if (current_writer != this)
            changed_.wait(guard, [&] { return !(busy_ && running_vault_ == &vault); });
        auto take = [&](auto& jobs) {
            for (auto it = jobs.begin(); it != jobs.end();) {
                if (it->vault == &vault) {
                    dropped.push_back(std::move(*it));
                    it = jobs.erase(it);
                } else {
                    ++it;
                }
            }
        };
        take(queue_);
        take(kept_);
        // A failure of a dropped job is not told later as news of the vault open then.
        std::erase_if(failures_, [&](const StateWriteFailure& f) {
            return std::any_of(dropped.begin(), dropped.end(), [&](const WriteJob& job) { return same_key(f.path, job.path); });
        });
    }
    changed_.notify_all();
    std::vector<StateWriteFailure> out;
    for (const WriteJob& job : dropped) {
        if (std::any_of(out.begin(), out.end(), [&](const StateWriteFailure& f) { return same_key(f.path, job.path); }))
            continue;
        spdlog::error("Writing {} was given up: {}", job.path.string(), dropped_message());
        out.push_back({job.path, dropped_message(), job.urgent});
    }
    dropped.clear();  // the jobs' captured file systems go here, outside the lock
    return out;
}

void StateWriter::state_writer_loop() {
    current_writer = this;
    pthread_setname_np(pthread_self(), "tavrik-writes");
    std::unique_lock guard(lock_);
    while (true) {
        changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        WriteJob job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        running_vault_ = job.vault;
        guard.unlock();

        run_and_settle(std::move(job));

        guard.lock();
        busy_ = false;
        running_vault_ = nullptr;
        changed_.notify_all();
    }
}

namespace {

// The folder the vault's files are written into: a plain vault's root, a remote vault's mirror
// (its root names the file that describes it).
bool vault_folder_gone(const Fs& vault) {
    if (!vault.is_on_disk()) return false;
    const std::optional<WatchSpec> spec = vault.watch_spec();
    const std::filesystem::path& folder = spec && !spec->file ? spec->folder : vault.root();
    std::error_code ec;
    return !std::filesystem::is_directory(folder, ec);
}

}  // namespace

void StateWriter::run_and_settle(WriteJob job) {
    bool faulted = false;
    Result<void> result;
    try {
        if (job.vault && vault_folder_gone(*job.vault)) {
            // Renamed, moved or deleted since the job was queued: writing would make the
            // folder again, holding nothing but this file.
            result = make_error("its vault's folder is gone");
        } else if (job.job) {
            result = job.job();
        }
    } catch (const std::exception& e) {
        result = make_error(e.what());
        faulted = true;
    } catch (...) {
        result = make_error("unknown fault");
        faulted = true;
    }
    settle(std::move(job), std::move(result), faulted);
}

void StateWriter::settle(WriteJob job, Result<void> result, bool faulted) {
    if (result.ok()) {
        std::lock_guard guard(lock_);
        std::erase_if(kept_, [&](const WriteJob& k) { return same_key(k.path, job.path); });
        return;
    }
    const std::string& message = result.error();
    spdlog::error("Writing {} failed: {}", job.path.string(), message);
    std::lock_guard guard(lock_);
    StateWriteFailure failure{job.path, message, job.urgent};
    auto seen = std::find_if(failures_.begin(), failures_.end(),
                             [&](const StateWriteFailure& f) { return same_key(f.path, job.path); });
    if (seen != failures_.end()) *seen = std::move(failure);
    else failures_.push_back(std::move(failure));
    std::erase_if(kept_, [&](const WriteJob& k) { return same_key(k.path, job.path); });
    // A job that threw would throw again; only a failed write is worth another try.
    if (!faulted) kept_.push_back(std::move(job));
}

void queue_state_write(std::filesystem::path path, bool urgent, StateJob job) {
    StateWriter::process().queue(std::move(path), urgent, std::move(job));
}

bool wait_for_state_writes(std::optional<StateDeadline> deadline) {
    return StateWriter::process().wait(deadline);
}

std::vector<StateWriteFailure> take_state_write_failures() { return StateWriter::process().take_failures(); }

std::size_t retry_failed_state_writes() { return StateWriter::process().retry_failed(); }

std::vector<StateWriteFailure> drop_state_writes_of(const Fs& vault) {
    return StateWriter::process().drop_vault(vault);
}

void queue_order_write(std::filesystem::path disk_path, std::string vault_path, std::shared_ptr<Fs> fs,
                       ManualOrder order) {
    queue_state_file_write(
        StateWriteJob{std::move(vault_path), {}, std::move(fs),
                      [order = std::move(order)] { return encode_order_file(order); }},
        std::move(disk_path));
}

void queue_db_write(std::filesystem::path disk_path, std::string vault_path, std::string bytes,
                    std::shared_ptr<Fs> fs) {
    queue_state_file_write(StateWriteJob{std::move(vault_path), std::move(bytes), std::move(fs)},
                           std::move(disk_path));
}

void queue_hidden_write(std::filesystem::path disk_path, std::string vault_path, std::string bytes,
                        std::shared_ptr<Fs> fs) {
    queue_db_write(std::move(disk_path), std::move(vault_path), std::move(bytes), std::move(fs));
}

void install_state_writer() {
    install_state_writer_hooks({
        [](StateWriteJob job, std::filesystem::path key) {
            const Fs* vault = job.fs.get();
            StateWriter::process().queue(
                std::move(key), false,
                [job = std::move(job)]() -> Result<void> { return run_state_write_job(job); }, vault);
        },
        [] { wait_for_state_writes(); },
    });
}

}  // namespace tavrik
