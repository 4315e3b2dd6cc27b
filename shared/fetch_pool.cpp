#include "shared/fetch_pool.h"

#include <pthread.h>

#include <string>

#include "shared/thread_start.h"

namespace tavrik {

FetchPool::FetchPool(int workers) {
    auto [tx, rx] = make_channel<FetchJob>();
    jobs_ = std::move(tx);
    auto shared = std::make_shared<Shared>();
    shared->jobs = std::move(rx);
    for (int i = 0; i < workers; ++i) {
        // One that can't start is skipped: the others take its share.
        (void)try_start_detached(FaultSite::fetch_pool, [shared, i] {
            const std::string name = "plugin fetch " + std::to_string(i);
            pthread_setname_np(pthread_self(), name.c_str());
            fetch_worker(shared);
        });
    }
}

void FetchPool::fetch_worker(std::shared_ptr<Shared> shared) {
    for (;;) {
        Received<FetchJob> next;
        {
            std::lock_guard guard(shared->lock);
            next = shared->jobs.recv();
        }
        if (!next.has_value()) return;
        try {
            (*next.value)();
        } catch (...) {
            // A fault inside one job: that job is dropped, the worker goes on.
        }
    }
}

const FetchPool& fetch_pool() {
    static const FetchPool* pool = new FetchPool();  // its threads outlive main
    return *pool;
}

void submit_fetch_job(FetchJob job) { fetch_pool().submit(std::move(job)); }

}  // namespace tavrik
