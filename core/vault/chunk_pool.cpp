#include "core/vault/chunk_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "shared/processors.h"

namespace tavrik {
namespace {

inline constexpr unsigned kMostPoolThreads = 15;

// One call's tasks. A thread that wakes after the call ended holds it still and finds no index
// left, so it never reaches the task.
struct PoolCall {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::size_t left = 0;  // under the pool's mutex
};

class ChunkPool {
public:
    ChunkPool() : pid_(::getpid()) {
        const unsigned wanted = std::min(kMostPoolThreads, std::max(logical_processors(), 1u) - 1);
        for (unsigned i = 0; i < wanted; ++i) {
            try {
                std::thread([this] { serve(); }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    bool run(std::size_t count, const std::function<void(std::size_t)>& task) {
        if (threads_ == 0 || ::getpid() != pid_) return false;
        bool idle = false;
        if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return false;
        auto call = std::make_shared<PoolCall>();
        call->task = &task;
        call->count = count;
        call->left = count;
        {
            std::lock_guard lock(mutex_);
            call_ = call;
            ++generation_;
        }
        // The caller takes tasks too: count - 1 threads more are enough.
        for (std::size_t woken = 1; woken < count && woken <= threads_; ++woken) wake_.notify_one();
        take(*call);
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [&] { return call->left == 0; });
            call_.reset();
        }
        busy_.store(false, std::memory_order_release);
        return true;
    }

private:
    void take(PoolCall& call) {
        std::size_t ran = 0;
        for (std::size_t c = call.next.fetch_add(1, std::memory_order_relaxed); c < call.count;
             c = call.next.fetch_add(1, std::memory_order_relaxed)) {
            (*call.task)(c);
            ++ran;
        }
        if (ran == 0) return;
        std::lock_guard lock(mutex_);
        call.left -= ran;
        if (call.left == 0) done_.notify_all();
    }

    void serve() {
        std::uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<PoolCall> call;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                call = call_;
            }
            if (call) take(*call);
        }
    }

    const pid_t pid_;
    unsigned threads_ = 0;
    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::shared_ptr<PoolCall> call_;
    std::uint64_t generation_ = 0;
};

}  // namespace

bool run_on_chunk_pool(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return true;
    // Kept for the process: its threads wait on it until the process ends.
    static ChunkPool* pool = new ChunkPool();
    return pool->run(count, task);
}

}  // namespace tavrik
