#pragma once
// The narrow door to the state-file writer thread: whoever runs that thread installs these
// two functions. Until then a job runs at once on the calling thread and there is nothing
// to wait for. Every state-file write of every layer goes through queue_state_file_write.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fs/fs.h"

namespace tavrik {

// A whole state file to write: vault path, bytes (or what makes them on the writer thread),
// and the vault's file system kept alive until the job ran or was dropped.
struct StateWriteJob {
    std::string path;
    std::string bytes;
    std::shared_ptr<Fs> fs;
    // When set, makes the bytes when the job runs, so the caller's thread does not encode.
    std::function<std::string()> encode;
};

struct StateWriterHooks {
    // Queues the job under key (the file's disk path); a waiting job of the same key is
    // replaced.
    std::function<void(StateWriteJob job, std::filesystem::path key)> queue;
    // Blocks until no state write is queued or running.
    std::function<void()> wait;
};

void install_state_writer_hooks(StateWriterHooks hooks);

void queue_state_file_write(StateWriteJob job, std::filesystem::path key);
void wait_for_state_file_writes();

// What a job does when it runs: the confined write (fs/confined_write.h) through the vault's
// Fs, of the bytes or of what encode makes.
FsResult<void> run_state_write_job(const StateWriteJob& job);

}  // namespace tavrik
