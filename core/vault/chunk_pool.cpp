#include "core/vault/chunk_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include "shared/thread_start.h"

namespace tavrik {
namespace {

inline constexpr unsigned kMostPoolThreads = 15;
// How long a thread polls before it sleeps: the calling thread for the others' tasks, a kept
// thread that ran tasks for the next call. A sleeping thread costs a call a system call to wake
// it and tens of microseconds before it runs (measured: about 7 and 40 on a virtual machine),
// work the call's other threads do meanwhile; calls that come in a run (a search's batches, one
// query after another, an index decoded in parts) find the threads awake. Spent only after a
// call, by the threads it had.
inline constexpr auto kPoll = std::chrono::microseconds(200);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls `value` for up to kPoll while `waits(value)`: what it holds at the end.
template <typename T, typename Waits>
T poll_while(const std::atomic<T>& value, const Waits& waits) {
    const auto until = std::chrono::steady_clock::now() + kPoll;
    for (unsigned spins = 1;; ++spins) {
        const T now = value.load(std::memory_order_acquire);
        if (!waits(now) || (spins % 64 == 0 && std::chrono::steady_clock::now() >= until)) return now;
        relax();
    }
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

// A kept thread's own place to sleep, on a line of its own: a call wakes only as many sleeping
// threads as it has seats for, and a thread woken takes its seat without waiting on the others.
struct alignas(64) Sleeper {
    std::atomic<bool> asleep{false};
    std::atomic<std::uint32_t> bell{0};
};

class ChunkPool {
public:
    ChunkPool() : pid_(::getpid()) {
        const unsigned wanted = std::min(kMostPoolThreads, std::max(logical_processors(), 1u) - 1);
        sleepers_ = std::make_unique<Sleeper[]>(wanted);
        for (unsigned i = 0; i < wanted; ++i) {
            Sleeper* own = &sleepers_[i];
            if (!try_start_detached(FaultSite::chunk_pool, [this, own] { serve(*own); })) break;
            ++threads_;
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
        publish(call);
        if (helpers > 0) {
            calls_.fetch_add(1, std::memory_order_seq_cst);
            wake(helpers);
        }
        take(*call);
        std::size_t left = poll_while(call->left, [](std::size_t n) { return n != 0; });
        while (left != 0) {
            call->left.wait(left, std::memory_order_acquire);
            left = call->left.load(std::memory_order_acquire);
        }
        publish(nullptr);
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
    void publish(std::shared_ptr<PoolCall> call) {
        std::lock_guard hold(call_lock_);
        call_ = std::move(call);
    }

    std::shared_ptr<PoolCall> current_call() {
        std::lock_guard hold(call_lock_);
        return call_;
    }

    // Threads still polling see the call themselves; sleeping ones are rung for the seats left.
    // A thread going to sleep says so before it looks at the call count a last time, and the
    // count was advanced before this reads who sleeps: either it sees the call or it is rung.
    void wake(std::size_t helpers) {
        std::size_t awake = 0;
        for (unsigned i = 0; i < threads_; ++i) awake += sleepers_[i].asleep.load(std::memory_order_seq_cst) ? 0 : 1;
        std::size_t rings = helpers > awake ? helpers - awake : 0;
        for (unsigned i = 0; i < threads_ && rings > 0; ++i) {
            Sleeper& s = sleepers_[i];
            if (!s.asleep.exchange(false, std::memory_order_seq_cst)) continue;
            s.bell.fetch_add(1, std::memory_order_release);
            s.bell.notify_one();
            --rings;
        }
    }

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
        // The last task ran: the caller, polling or asleep on the count, is told.
        if (call.left.fetch_sub(ran, std::memory_order_acq_rel) == ran) call.left.notify_one();
    }

    // Returns the call count once it moved past `seen`: polling first when `poll`, then asleep
    // until rung.
    std::uint32_t next_call(Sleeper& own, std::uint32_t seen, bool poll) {
        if (poll) {
            const std::uint32_t now = poll_while(calls_, [seen](std::uint32_t n) { return n == seen; });
            if (now != seen) return now;
        }
        for (;;) {
            const std::uint32_t bell = own.bell.load(std::memory_order_acquire);
            own.asleep.store(true, std::memory_order_seq_cst);
            const std::uint32_t now = calls_.load(std::memory_order_seq_cst);
            if (now != seen) {
                // Not rung after all, or rung as well: either way it is awake.
                own.asleep.store(false, std::memory_order_seq_cst);
                return now;
            }
            own.bell.wait(bell, std::memory_order_acquire);
            // A ring clears the flag; a wake without one leaves it to clear here.
            own.asleep.store(false, std::memory_order_seq_cst);
            const std::uint32_t after = calls_.load(std::memory_order_seq_cst);
            if (after != seen) return after;
        }
    }

    void serve(Sleeper& own) {
        // The count the pool began with: a call made before this thread got here is still seen.
        std::uint32_t seen = 0;
        bool ran = false;
        for (;;) {
            // Only a thread that had a seat polls: one woken for nothing goes back to sleep.
            seen = next_call(own, seen, ran);
            const std::shared_ptr<PoolCall> call = current_call();
            ran = call && call->seats.fetch_sub(1, std::memory_order_relaxed) > 0;
            if (ran) take(*call);
        }
    }

    const pid_t pid_;
    unsigned threads_ = 0;
    std::unique_ptr<Sleeper[]> sleepers_;
    std::atomic<bool> busy_{false};
    // Advanced for every call that wants kept threads; each thread remembers the last it saw.
    std::atomic<std::uint32_t> calls_{0};
    // The call under way, for threads that wake to it; taken once per wake, so a lock is cheap.
    std::mutex call_lock_;
    std::shared_ptr<PoolCall> call_;
};

}  // namespace

bool run_on_chunk_pool(std::size_t count, const std::function<void(std::size_t)>& task, std::size_t most_threads) {
    if (count == 0) return true;
    // Kept for the process: its threads wait on it until the process ends.
    static ChunkPool* pool = new ChunkPool();
    return pool->run(count, task, most_threads);
}

}  // namespace tavrik
