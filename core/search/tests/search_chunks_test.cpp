#include "core/search/search_chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "core/vault/chunk_pool.h"

namespace tavrik {
namespace {

// Holds the kept threads with a call of its own until let go (on a machine whose pool keeps no
// threads, there is nothing to hold and every call runs on its caller).
class BusyPool {
public:
    BusyPool()
        : holder_([this] {
              (void)run_on_chunk_pool(1, [this](std::size_t) {
                  holding_ = true;
                  while (!release_) std::this_thread::yield();
              });
              ended_ = true;
          }) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holding_ && !ended_ && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
    ~BusyPool() {
        release_ = true;
        holder_.join();
    }
private:
    std::atomic<bool> holding_{false};
    std::atomic<bool> release_{false};
    std::atomic<bool> ended_{false};
    std::thread holder_;
};

struct Ran {
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::vector<int> times;
};

void run_counted(Ran& ran, std::size_t count, WhenPoolBusy busy) {
    ran.times.assign(count, 0);
    run_search_chunks(count, 4, [&](std::size_t c) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::lock_guard hold(ran.lock);
        ++ran.times[c];
        ran.threads.insert(std::this_thread::get_id());
    }, busy);
}

// While another call holds the kept threads, a caller on a frame's clock runs every chunk itself,
// once each; one that may start threads still runs every chunk once.
TEST(SearchChunks, ACallerOnAFramesClockRunsEveryChunkItselfWhileThePoolIsBusy) {
    BusyPool busy;
    Ran here;
    run_counted(here, 32, WhenPoolBusy::run_here);
    EXPECT_EQ(here.times, std::vector<int>(32, 1));
    EXPECT_EQ(here.threads, std::set<std::thread::id>{std::this_thread::get_id()});

    Ran started;
    run_counted(started, 32, WhenPoolBusy::start_threads);
    EXPECT_EQ(started.times, std::vector<int>(32, 1));
}

// A fault in a chunk run here ends the call and reaches the caller.
TEST(SearchChunks, AFaultInAChunkRunHereReachesTheCaller) {
    BusyPool busy;
    std::atomic<int> ran{0};
    EXPECT_THROW(run_search_chunks(8, 4, [&](std::size_t c) {
        ran.fetch_add(1);
        if (c == 2) throw std::bad_alloc();
    }, WhenPoolBusy::run_here), std::bad_alloc);
    EXPECT_GE(ran.load(), 3);
}

}  // namespace
}  // namespace tavrik
