#include "core/vault/state_writes.h"

#include <mutex>

namespace tavrik::vault {

namespace {

std::mutex hooks_mutex;
StateWriterHooks hooks;

StateWriterHooks current_hooks() {
    std::lock_guard lock(hooks_mutex);
    return hooks;
}

}  // namespace

void install_state_writer(StateWriterHooks new_hooks) {
    std::lock_guard lock(hooks_mutex);
    hooks = std::move(new_hooks);
}

void wait_for_queued_state_writes() {
    auto h = current_hooks();
    if (h.wait_idle) h.wait_idle();
}

void queue_state_file_job(std::filesystem::path disk_path, std::function<void()> job) {
    auto h = current_hooks();
    if (h.queue) {
        h.queue(std::move(disk_path), std::move(job));
    } else {
        job();
    }
}

}  // namespace tavrik::vault
