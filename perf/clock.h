#pragma once
// The monotonic clock every timing reads. Tests swap in a fake; the swap is an atomic
// function pointer, so the watchdog thread may read the clock while a test sets it.

#include <chrono>

namespace tavrik {

using PerfClock = std::chrono::steady_clock;
using PerfNow = PerfClock::time_point (*)();

PerfClock::time_point perf_now();
// nullptr restores the steady clock.
void set_perf_clock(PerfNow now);

// Milliseconds from `start` to `end`; 0 when the clock went backwards.
double ms_between(PerfClock::time_point start, PerfClock::time_point end);

}  // namespace tavrik
