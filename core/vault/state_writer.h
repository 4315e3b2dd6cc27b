#pragma once
// The "tavrik-writes" thread: writes of state files and saved notes run there one at a time,
// in queue order, so the UI thread only queues them. A job queued for a path whose earlier job
// still waits replaces that job in its place; urgent jobs (note saves) go ahead of the rest.
// Readers wait until the queue is empty so they see every write queued before them.
//
// A write that fails is logged, reported in the failure list the application drains, and
// kept: retry_failed_state_writes queues it again, and a newer job for the same path
// replaces it. Closing a vault drops its waiting and kept jobs (drop_state_writes_of), so no
// job keeps the vault's file system, and an encrypted vault's decrypted tree, alive.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/vault/manual_order.h"
#include "shared/result.h"

namespace tavrik {

class Fs;

// One write; may run again when its first run failed and is retried.
using StateJob = std::function<Result<void>()>;

struct StateWriteFailure {
    std::filesystem::path path;
    std::string message;
    bool urgent = false;

    friend bool operator==(const StateWriteFailure&, const StateWriteFailure&) = default;
};

struct WriteJob {
    std::filesystem::path path;
    StateJob job;
    bool urgent = false;
    const Fs* vault = nullptr;  // whose file system the job writes through; identity only
};

using StateDeadline = std::chrono::steady_clock::time_point;

class StateWriter {
public:
    // start_thread false stands for a thread that could not be started.
    explicit StateWriter(bool start_thread = true);
    // Runs what is still queued, then joins the thread.
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // The process-wide writer; its thread lives until the process ends, and a forked child's
    // writer starts its own thread on its first job.
    static StateWriter& process();

    void queue(std::filesystem::path path, bool urgent, StateJob job, const Fs* vault = nullptr);
    // True once the queue is empty and no job runs; false when the deadline passed first.
    // At once on the writer's own thread.
    bool wait(std::optional<StateDeadline> deadline = std::nullopt);
    std::vector<StateWriteFailure> take_failures();
    // Queues every kept failed job again; the number queued.
    std::size_t retry_failed();
    // Waits for a running job of the vault, then drops its waiting and kept jobs; one
    // failure per dropped path, also logged.
    std::vector<StateWriteFailure> drop_vault(const Fs& vault);

private:
    void start_once();
    void after_fork_in_child();
    void state_writer_loop();
    // Runs the job, catching a fault, and records the outcome.
    void run_and_settle(WriteJob job);
    void settle(WriteJob job, Result<void> result, bool faulted);

    const bool may_start_;
    bool running_ = false;  // set under the lock when the thread started

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<WriteJob> queue_;
    std::vector<WriteJob> kept_;  // failed jobs, one per path
    std::vector<StateWriteFailure> failures_;  // not yet taken, one per path
    bool busy_ = false;
    const Fs* running_vault_ = nullptr;
    bool started_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The process-wide writer's operations.
void queue_state_write(std::filesystem::path path, bool urgent, StateJob job);
bool wait_for_state_writes(std::optional<StateDeadline> deadline = std::nullopt);
std::vector<StateWriteFailure> take_state_write_failures();
std::size_t retry_failed_state_writes();
std::vector<StateWriteFailure> drop_state_writes_of(const Fs& vault);

// The state-file jobs, each keeping the vault's Fs alive until it ran or was dropped; they go
// through queue_state_file_write like every other state file. disk_path is the file's path on
// disk (the queue key), vault_path where it is written through the Fs. The order record is
// encoded on the writer thread.
void queue_order_write(std::filesystem::path disk_path, std::string vault_path, std::shared_ptr<Fs> fs,
                       ManualOrder order);
void queue_db_write(std::filesystem::path disk_path, std::string vault_path, std::string bytes,
                    std::shared_ptr<Fs> fs);
void queue_hidden_write(std::filesystem::path disk_path, std::string vault_path, std::string bytes,
                        std::shared_ptr<Fs> fs);

// Routes every state-file write and wait (fs/state_writes.h) to the process-wide writer.
void install_state_writer();

}  // namespace tavrik
