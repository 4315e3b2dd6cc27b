#include "core/vault/chunk_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/vault/note_entry.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"
#include "shared/fault_seam.h"

namespace tavrik {
namespace {

// Every index runs once per call, whatever the count, call after call, and the call returns
// only once they all ran.
TEST(ChunkPool, RunsEveryTaskOnceAndReturnsWhenAllRan) {
    for (std::size_t count : {1u, 2u, 3u, 7u, 16u, 100u}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> ran(count);
            const bool pooled = run_on_chunk_pool(count, [&](std::size_t c) { ran[c].fetch_add(1); });
            if (!pooled) continue;  // a machine of one processor keeps no threads
            for (std::size_t c = 0; c < count; ++c) ASSERT_EQ(ran[c].load(), 1) << count << " " << c;
        }
    }
}

// Counts the caller in and waits, up to a deadline, until `begun` says two have begun: true
// when they have, so two tasks that each call it end only if they run at once.
bool met_the_other(std::atomic<int>& begun) {
    begun.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (begun.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return begun.load() >= 2;
}

// A call made once the kept threads have gone to sleep wakes one: two tasks that each wait for
// the other to have begun both end, which the calling thread alone could not do.
TEST(ChunkPool, WakesASleepingThreadForACall) {
    for (int round = 0; round < 20; ++round) {
        // Far longer than the threads poll after a call: they are asleep when this one comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::atomic<int> begun{0};
        std::atomic<int> met{0};
        const bool pooled = run_on_chunk_pool(
            2,
            [&](std::size_t) {
                if (met_the_other(begun)) met.fetch_add(1);
            },
            2);
        if (!pooled) return;  // a machine of one processor keeps no threads
        ASSERT_EQ(met.load(), 2) << "round " << round;
    }
}

// An index walked in parts while another thread's call holds the kept threads still has its
// parts walked side by side: two parts that each wait for the other to have begun both end.
TEST(ChunkPool, AnIndexWalkedWhileThePoolIsBusyRunsItsPartsSideBySide) {
    VaultIndex index;
    for (int i = 0; i < 64; ++i) index_insert(index, "/v/n" + std::to_string(i) + ".md", build_note_entry(""));
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        run_on_chunk_pool(1, [&](std::size_t) {
            holding = true;
            while (!release) std::this_thread::yield();
        });
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!holding && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    std::array<std::atomic<bool>, 2> started{};
    std::atomic<int> begun{0};
    std::atomic<int> met{0};
    look_at_entries(index, 2, [&](std::size_t part, const NoteEntry&) {
        if (started[part].exchange(true)) return;
        if (met_the_other(begun)) met.fetch_add(1);
    });
    release = true;
    holder.join();
    EXPECT_EQ(met.load(), 2);
}

// A call capped at n threads runs its tasks on at most n, the calling thread among them; a cap
// of one leaves every task to the calling thread.
TEST(ChunkPool, RunsOnNoMoreThreadsThanAsked) {
    for (std::size_t most : {1u, 2u, 3u}) {
        for (int round = 0; round < 50; ++round) {
            std::mutex mutex;
            std::set<std::thread::id> ran_on;
            std::vector<std::atomic<int>> ran(64);
            const bool pooled = run_on_chunk_pool(
                ran.size(),
                [&](std::size_t c) {
                    ran[c].fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                    std::lock_guard lock(mutex);
                    ran_on.insert(std::this_thread::get_id());
                },
                most);
            if (!pooled) continue;
            for (const auto& r : ran) ASSERT_EQ(r.load(), 1);
            ASSERT_LE(ran_on.size(), most);
            if (most == 1) {
                ASSERT_TRUE(ran_on.contains(std::this_thread::get_id()));
            }
        }
    }
}

// A task that asks the pool again is told it is busy, and so is a second thread asking while a
// call runs; run_chunk_tasks then starts threads of its own, and every task still runs once.
TEST(ChunkPool, ABusyPoolSendsCallersToThreadsOfTheirOwn) {
    std::atomic<int> inner_refused{0};
    std::atomic<int> ran{0};
    run_on_chunk_pool(4, [&](std::size_t) {
        if (!run_on_chunk_pool(2, [&](std::size_t) {})) inner_refused.fetch_add(1);
        ran.fetch_add(1);
    });
    EXPECT_EQ(ran.load(), 4);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(inner_refused.load(), 4);
    }

    // Two threads run chunks at once, each many times over: no task lost or run twice.
    auto work = [](std::atomic<long>& sum) {
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> ran(9);
            run_chunk_tasks(9, [&](std::size_t c) { ran[c].fetch_add(1); }, round % 2 == 0, spawn_thread);
            for (auto& r : ran) sum += r.load();
        }
    };
    std::atomic<long> a{0}, b{0};
    std::thread other([&] { work(b); });
    work(a);
    other.join();
    EXPECT_EQ(a.load(), 200 * 9);
    EXPECT_EQ(b.load(), 200 * 9);
}

// Chunks on threads of their own: one whose thread can't start runs on the caller, and one
// that runs out of memory on its thread reaches the caller instead of ending the program.
TEST(ChunkTasks, NoThreadOrNoMemoryOnAHelperReachesTheCaller) {
    const SpawnThread own = [](std::function<void()> work) -> std::optional<std::thread> {
        return std::thread(std::move(work));
    };
    arm_fault(FaultSite::chunk_threads, Fault::no_thread, 2);
    EXPECT_FALSE(spawn_thread([] {}).has_value());
    std::vector<std::atomic<int>> ran(5);
    run_chunk_tasks(5, [&](std::size_t c) { ran[c].fetch_add(1); }, true, spawn_thread);
    disarm_faults();
    for (const auto& r : ran) EXPECT_EQ(r.load(), 1);

    for (const bool first_on_caller : {true, false}) {
        std::atomic<int> done{0};
        EXPECT_THROW(run_chunk_tasks(
                         4,
                         [&](std::size_t c) {
                             if (c == 2) throw std::bad_alloc();
                             done.fetch_add(1);
                         },
                         first_on_caller, own),
                     std::bad_alloc);
        EXPECT_EQ(done.load(), 3);
    }
}

}  // namespace
}  // namespace tavrik
