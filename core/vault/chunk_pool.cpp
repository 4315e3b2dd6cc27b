#include "core/vault/chunk_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "shared/processors.h"

namespace tavrik {
namespace {

inline constexpr unsigned kMostPoolThreads = 15;
// How long the calling thread, its own tasks done, polls for the others' before it sleeps: about
// as long as a sleep and a wake cost, and far less than a chunk of a search.
inline constexpr auto kCallerPoll = std::chrono::microseconds(50);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// One call's tasks. A thread that wakes after the call ended holds it still and finds no index
// or seat left, so it never reaches the task.
struct PoolCall {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left{0};
    // Kept threads that may still join; the calling thread holds no seat.
    std::atomic<std::ptrdiff_t> seats{0};
    // The first exception a task threw (an allocation that failed), for the caller.
    std::mutex failed_lock;
    std::exception_ptr failed;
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

    bool run(std::size_t count, const std::function<void(std::size_t)>& task, std::size_t most_threads) {
        if (threads_ == 0 || ::getpid() != pid_) return false;
        bool idle = false;
        if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return false;
        // The caller takes tasks too: count - 1 threads more are enough.
        const std::size_t helpers =
            std::min({count - 1, static_cast<std::size_t>(threads_), std::max<std::size_t>(most_threads, 1) - 1});
        auto call = std::make_shared<PoolCall>();
        call->task = &task;
        call->count = count;
        call->left.store(count, std::memory_order_relaxed);
        call->seats.store(static_cast<std::ptrdiff_t>(helpers), std::memory_order_relaxed);
        std::size_t wakes = 0;
        {
            std::lock_guard lock(mutex_);
            call_ = call;
            ++generation_;
            // Only threads asleep need a wake; one still on its way back sees the new call itself.
            wakes = std::min(helpers, waiting_);
        }
        for (std::size_t i = 0; i < wakes; ++i) wake_.notify_one();
        take(*call);
        const auto until = std::chrono::steady_clock::now() + kCallerPoll;
        while (call->left.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until) relax();
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [&] { return call->left.load(std::memory_order_acquire) == 0; });
            call_.reset();
        }
        busy_.store(false, std::memory_order_release);
        std::exception_ptr failed;
        {
            std::lock_guard hold(call->failed_lock);
            failed = call->failed;
        }
        if (failed) std::rethrow_exception(failed);
        return true;
    }

private:
    void take(PoolCall& call) {
        std::size_t ran = 0;
        for (std::size_t c = call.next.fetch_add(1, std::memory_order_relaxed); c < call.count;
             c = call.next.fetch_add(1, std::memory_order_relaxed)) {
            try {
                (*call.task)(c);
            } catch (...) {
                // Counted as run, so the call still ends; the caller throws it.
                std::lock_guard hold(call.failed_lock);
                if (!call.failed) call.failed = std::current_exception();
            }
            ++ran;
        }
        if (ran == 0) return;
        if (call.left.fetch_sub(ran, std::memory_order_acq_rel) != ran) return;
        // The last task ran: the caller, asleep or about to sleep under the mutex, is told.
        std::lock_guard lock(mutex_);
        done_.notify_all();
    }

    void serve() {
        std::uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<PoolCall> call;
            {
                std::unique_lock lock(mutex_);
                ++waiting_;
                wake_.wait(lock, [&] { return generation_ != seen; });
                --waiting_;
                seen = generation_;
                call = call_;
            }
            if (call && call->seats.fetch_sub(1, std::memory_order_relaxed) > 0) take(*call);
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
    std::size_t waiting_ = 0;  // threads asleep on wake_, under the mutex
};

}  // namespace

bool run_on_chunk_pool(std::size_t count, const std::function<void(std::size_t)>& task, std::size_t most_threads) {
    if (count == 0) return true;
    // Kept for the process: its threads wait on it until the process ends.
    static ChunkPool* pool = new ChunkPool();
    return pool->run(count, task, most_threads);
}

}  // namespace tavrik
