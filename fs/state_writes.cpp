#include "fs/state_writes.h"

#include <mutex>

#include "fs/confined_write.h"

namespace tavrik {
namespace {

std::mutex hooks_lock;
StateWriterHooks& hooks() {
    static StateWriterHooks h;
    return h;
}

}  // namespace

void install_state_writer_hooks(StateWriterHooks h) {
    std::lock_guard guard(hooks_lock);
    hooks() = std::move(h);
}

void queue_state_file_write(StateWriteJob job, std::filesystem::path key) {
    decltype(StateWriterHooks::queue) queue;
    {
        std::lock_guard guard(hooks_lock);
        queue = hooks().queue;
    }
    if (queue) queue(std::move(job), std::move(key));
    else (void)run_state_write_job(job);  // no writer thread: nothing collects failures
}

void wait_for_state_file_writes() {
    decltype(StateWriterHooks::wait) wait;
    {
        std::lock_guard guard(hooks_lock);
        wait = hooks().wait;
    }
    if (wait) wait();
}

FsResult<void> run_state_write_job(const StateWriteJob& job) {
    if (!job.fs) return fs_other("no vault to write " + job.path + " to");
    if (job.encode) return write_confined(*job.fs, job.path, job.encode());
    return write_confined(*job.fs, job.path, job.bytes);
}

}  // namespace tavrik
