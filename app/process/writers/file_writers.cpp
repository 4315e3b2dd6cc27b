#include "app/process/writers/file_writers.h"

#include <chrono>
#include <thread>

#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/vault/text_file.h"

namespace tavrik {
void PathWriters::submit(std::string key, Job job) {
    {
        std::lock_guard guard(lock_);
        auto it = running_.find(key);
        if (it != running_.end()) {
            it->second = std::move(job);
            return;
        }
        running_.emplace(key, std::nullopt);
    }
    std::shared_ptr<PathWriters> self = shared_from_this();
    try {
        std::thread([self, key, job = std::move(job)]() mutable { self->drain(std::move(key), std::move(job)); })
            .detach();
    } catch (const std::system_error&) {
        drain(std::move(key), std::move(job));
    }
}

void PathWriters::drain(std::string key, Job job) {
    for (;;) {
        job();
        std::lock_guard guard(lock_);
        auto it = running_.find(key);
        if (it == running_.end() || !it->second) {
            if (it != running_.end()) running_.erase(it);
            idle_.notify_all();
            return;
        }
        job = std::move(*it->second);
        it->second.reset();
    }
}

void PathWriters::wait_idle() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return running_.empty(); });
}

bool PathWriters::wait_key(const std::string& key, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock_);
    return idle_.wait_until(guard, deadline, [&] { return !running_.contains(key); });
}

}  // namespace tavrik
