#pragma once
// The fetch pool: web requests of plugin scripts and page fetches for links run here, at most
// four at a time, in the order they were queued. Four detached threads ("plugin fetch 0" to
// "plugin fetch 3") share one job queue: one idle worker waits on the queue while holding its
// lock, the others wait for the lock; each lets the lock go before it runs its job, so a slow
// fetch never holds up the other three. A job reports on a channel of its own; a job that
// throws is dropped and its worker takes the next one.

#include <functional>
#include <memory>
#include <mutex>

#include "shared/channel.h"

namespace tavrik {

using FetchJob = std::function<void()>;

inline constexpr int kFetchWorkers = 4;

class FetchPool {
public:
    // Starts the workers; a thread that cannot start is skipped.
    explicit FetchPool(int workers = kFetchWorkers);
    void submit(FetchJob job) const { jobs_.send(std::move(job)); }

private:
    struct Shared {
        std::mutex lock;
        Receiver<FetchJob> jobs;
    };
    static void fetch_worker(std::shared_ptr<Shared> shared);

    Sender<FetchJob> jobs_;
};

// The process-wide pool, made on the first job; it lives until the process ends.
const FetchPool& fetch_pool();
void submit_fetch_job(FetchJob job);

}  // namespace tavrik
