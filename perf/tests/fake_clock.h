#pragma once
// A fake monotonic clock and a fresh thread per case, so each case starts with an empty
// collector.

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <thread>

#include "perf/clock.h"

namespace tavrik::testing {

inline std::atomic<std::int64_t> fake_ns{1'000'000'000'000};

inline PerfClock::time_point fake_now() {
    return PerfClock::time_point(std::chrono::nanoseconds(fake_ns.load()));
}

inline void advance_ms(double ms) { fake_ns += std::llround(ms * 1e6); }

struct FakeClock {
    FakeClock() { set_perf_clock(&fake_now); }
    ~FakeClock() { set_perf_clock(nullptr); }
};

template <typename F>
void on_fresh_thread(F&& body) {
    std::thread thread(std::forward<F>(body));
    thread.join();
}

}  // namespace tavrik::testing
