#pragma once
// What the remote tests wait on instead of sleeping: a waiter woken by whatever the vault
// signals (its window waker, its clock), and the clock the tests give the vault's threads.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "remote/remote_vault.h"

namespace tavrik::remote::testing {

// A condition looked at again each time something signals, and every few milliseconds for
// what only the loopback server or the disk can tell, until a generous deadline.
class Waiter {
public:
    void signal() {
        {
            std::lock_guard g(lock_);
            ++signals_;
        }
        changed_.notify_all();
    }
    bool until(const std::function<bool()>& ok, std::chrono::milliseconds most = std::chrono::milliseconds(8000)) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        for (;;) {
            std::unique_lock g(lock_);
            const std::uint64_t seen = signals_;
            g.unlock();
            if (ok()) return true;
            g.lock();
            if (std::chrono::steady_clock::now() >= deadline) break;
            changed_.wait_until(g, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                                [&] { return signals_ != seen; });
        }
        return ok();
    }
    // Until n more signals came; false at the deadline.
    bool signals(std::uint64_t n, std::chrono::milliseconds most = std::chrono::milliseconds(8000)) {
        std::unique_lock g(lock_);
        const std::uint64_t target = signals_ + n;
        return changed_.wait_for(g, most, [&] { return signals_ >= target; });
    }
    // A window waker for the vault: the waiter outlives the vault's detached threads.
    static std::function<void()> waker(const std::shared_ptr<Waiter>& w) {
        return [w] { w->signal(); };
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t signals_ = 0;
};

// Time moves on by each nap of the kinds it skips, which return after a moment; every nap is
// kept with its reason. Each read of the time is counted, so a test can wait for the vault's
// threads to go round their loops; the waiters watching are told of each nap.
class TestClock final : public RemoteClock {
public:
    explicit TestClock(std::set<Pause> skipped = {}) : skipped_(std::move(skipped)) {}
    std::chrono::steady_clock::time_point now() override {
        ticked(true);
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(skipped_ms_.load());
    }
    void nap(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::chrono::milliseconds most,
             Pause why) override {
        {
            std::lock_guard g(lock_);
            naps_.emplace_back(why, most.count());
            resting_.insert(why);
        }
        ticked(false);
        if (!skipped_.count(why)) {
            wake.wait_for(held, most);
        } else {
            skipped_ms_ += most.count();
            wake.wait_for(held, std::chrono::milliseconds(2));
        }
        std::lock_guard g(lock_);
        resting_.erase(resting_.find(why));
    }
    std::vector<std::int64_t> naps(Pause why) {
        std::lock_guard g(lock_);
        std::vector<std::int64_t> out;
        for (const auto& [w, ms] : naps_)
            if (w == why) out.push_back(ms);
        return out;
    }
    std::uint64_t read_mark() {
        std::lock_guard g(lock_);
        return reads_;
    }
    // Until the time was read n times after the mark.
    bool reads_since(std::uint64_t mark, std::uint64_t n, std::chrono::milliseconds most = std::chrono::milliseconds(8000)) {
        std::unique_lock g(lock_);
        return changed_.wait_for(g, most, [&] { return reads_ >= mark + n; });
    }
    // Until the time was read n more times (a live thread reads it on each turn of its loop).
    bool reads(std::uint64_t n, std::chrono::milliseconds most = std::chrono::milliseconds(8000)) {
        return reads_since(read_mark(), n, most);
    }
    // Until a thread is in a nap of the kind (now, or once it takes one).
    bool resting(Pause why, std::chrono::milliseconds most = std::chrono::milliseconds(8000)) {
        std::unique_lock g(lock_);
        return changed_.wait_for(g, most, [&] { return resting_.count(why) > 0; });
    }
    // Signalled on every nap.
    void watch(std::shared_ptr<Waiter> w) {
        std::lock_guard g(lock_);
        watchers_.push_back(std::move(w));
    }

private:
    // A read of the time, or a nap.
    void ticked(bool read) {
        std::vector<std::shared_ptr<Waiter>> watchers;
        {
            std::lock_guard g(lock_);
            if (read) ++reads_;
            else watchers = watchers_;
        }
        changed_.notify_all();
        for (const auto& w : watchers) w->signal();
    }

    const std::set<Pause> skipped_;
    std::atomic<std::int64_t> skipped_ms_{0};
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t reads_ = 0;
    std::vector<std::pair<Pause, std::int64_t>> naps_;
    std::multiset<Pause> resting_;  // the naps going on now
    std::vector<std::shared_ptr<Waiter>> watchers_;
};

}  // namespace tavrik::remote::testing
