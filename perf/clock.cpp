#include "perf/clock.h"

#include <atomic>

namespace tavrik {
namespace {

PerfClock::time_point steady_now() { return PerfClock::now(); }

constinit std::atomic<PerfNow> current{&steady_now};

}  // namespace

PerfClock::time_point perf_now() { return current.load(std::memory_order_acquire)(); }

void set_perf_clock(PerfNow now) {
    current.store(now != nullptr ? now : &steady_now, std::memory_order_release);
}

double ms_between(PerfClock::time_point start, PerfClock::time_point end) {
    if (end <= start) return 0.0;
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
    auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    auto nanos = elapsed - whole;
    return (static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

}  // namespace tavrik
