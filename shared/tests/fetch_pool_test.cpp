#include "shared/fetch_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// Jobs that wait until the test lets them end, recording when each started.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int released = 0;
    std::vector<int> started;

    FetchJob job(int n) {
        return [this, n] {
            std::unique_lock guard(lock);
            started.push_back(n);
            ++running;
            changed.notify_all();
            int ticket = n;
            changed.wait(guard, [&] { return released > ticket || released >= 100; });
            --running;
            changed.notify_all();
        };
    }
    bool wait_for(const std::function<bool()>& done) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, done);
    }
};

TEST(FetchPool, RunsFourAtATimeInQueueOrder) {
    Gate gate;
    FetchPool pool;
    for (int i = 0; i < 5; ++i) pool.submit(gate.job(i));
    ASSERT_TRUE(gate.wait_for([&] { return gate.running == 4; }));
    std::this_thread::sleep_for(50ms);
    {
        std::lock_guard guard(gate.lock);
        EXPECT_EQ(gate.running, 4);
        // The first four were taken from the queue; they may reach their first line in any order.
        std::vector<int> first = gate.started;
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3}));
        gate.released = 1;  // the first job ends
    }
    gate.changed.notify_all();
    ASSERT_TRUE(gate.wait_for([&] { return gate.started.size() == 5; }));
    EXPECT_EQ(gate.started.back(), 4);
    {
        std::lock_guard guard(gate.lock);
        gate.released = 100;
    }
    gate.changed.notify_all();
    ASSERT_TRUE(gate.wait_for([&] { return gate.running == 0; }));
}

TEST(FetchPool, TheProcessPoolRunsJobsThatReportOnTheirOwnChannels) {
    auto [tx, rx] = make_channel<int>();
    for (int i = 0; i < 3; ++i) submit_fetch_job([tx, i] { tx.send(i); });
    tx = Sender<int>();
    int sum = 0;
    for (;;) {
        Received<int> r = rx.recv_for(5s);
        if (!r.has_value()) break;
        sum += *r.value;
    }
    EXPECT_EQ(sum, 3);
}

TEST(FetchPool, AJobThatFaultsIsDroppedAndItsWorkerGoesOn) {
    FetchPool pool(1);
    auto [tx, rx] = make_channel<int>();
    pool.submit([] { throw std::runtime_error("a fault in a job"); });
    pool.submit([tx = tx] { tx.send(7); });
    Received<int> r = rx.recv_for(5s);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r.value, 7);
}

}  // namespace
}  // namespace tavrik
