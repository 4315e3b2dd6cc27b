#pragma once
// The seam between the vault's state files and the process's state-file writer thread.
// The writer installs itself here; until it does, waiting returns at once and every queued
// job runs on the calling thread.

#include <filesystem>
#include <functional>

namespace tavrik::vault {

struct StateWriterHooks {
    // Blocks until no state write is queued or running (returns at once on the writer).
    std::function<void()> wait_idle;
    // Queues a job; a job still waiting under the same disk path is replaced by it.
    std::function<void(std::filesystem::path disk_path, std::function<void()> job)> queue;
};

void install_state_writer(StateWriterHooks hooks);

void wait_for_queued_state_writes();

void queue_state_file_job(std::filesystem::path disk_path, std::function<void()> job);

}  // namespace tavrik::vault
