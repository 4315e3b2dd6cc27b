#pragma once
// The seam to the timing library (spans, start-up steps, frame starts), which another part of
// the program brings. Until then a span guard records nothing; start-up steps are kept in a
// per-thread list. An observer can be set to see span names as they open (tests use it).
// Swap the bodies in timing_seam.cpp for the timing library's calls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/alloc_counts.h"

namespace tavrik {

using TimingClock = std::chrono::steady_clock;

// Opens a timing span for its lifetime; closed on every way out, a fault included.
class [[nodiscard]] SpanGuard {
public:
    explicit SpanGuard(std::string_view name);
    ~SpanGuard();
    SpanGuard(const SpanGuard&) = delete;
    SpanGuard& operator=(const SpanGuard&) = delete;

private:
    std::string_view name_;  // span names are literals
};

// Sees every span as it opens (true) and closes (false); none by default.
using SpanObserver = std::function<void(std::string_view name, bool opened)>;
void set_span_observer(SpanObserver observer);

struct StartupStep {
    std::string name;
    double ms = 0.0;
};

void record_startup_step(std::string_view name, double ms);
void record_startup_step_since(std::string_view name, TimingClock::time_point start);
std::vector<StartupStep> startup_steps();
void clear_startup_steps_for_tests();

// The launch instant: fixed by the first call.
void fix_launch_instant();
TimingClock::time_point launch_instant();

struct FrameStart {
    ThreadAllocCounts allocations;
    TimingClock::time_point at;
};
FrameStart begin_frame();

// Milliseconds from `start` to now; 0 when the clock went backwards.
double ms_since(TimingClock::time_point start);

}  // namespace tavrik
