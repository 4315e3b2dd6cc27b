#pragma once
// Background writers, so the frame loop never waits for the disk (the note writes of
// app/notes/documents/note_writes.h run on them). Writes of one path never overlap: while one
// runs, a newer write of that path waits, and a still newer one replaces the waiting one, so
// the newest text is the one left on disk and an older write never lands last.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/vault/note_entry.h"
#include "fs/fs.h"
#include "shared/channel.h"

namespace tavrik {

// Runs at most one job per key at a time, each on a detached thread; a job queued while its
// key runs waits, and a newer one replaces it. Shared by every writer of the application.
class PathWriters : public std::enable_shared_from_this<PathWriters> {
public:
    using Job = std::function<void()>;
    static std::shared_ptr<PathWriters> make() { return std::shared_ptr<PathWriters>(new PathWriters()); }
    void submit(std::string key, Job job);
    // Waits until no job runs or waits (tests, and quitting).
    void wait_idle();
    // Waits until no job of the key runs or waits; false when the deadline passed first.
    bool wait_key(const std::string& key, std::chrono::steady_clock::time_point deadline);

private:
    PathWriters() = default;
    void drain(std::string key, Job job);

    std::mutex lock_;
    std::condition_variable idle_;
    std::map<std::string, std::optional<Job>> running_;  // key -> the job waiting behind it
};

}  // namespace tavrik
