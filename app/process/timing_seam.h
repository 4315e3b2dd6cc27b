#pragma once
// The app's thin layer over the timing library (perf/): a span guard that opens and closes a
// perf span for its lifetime, start-up steps recorded since an instant, and an observer of
// span names that tests set.

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "perf/clock.h"
#include "perf/collector.h"

namespace tavrik {

using TimingClock = PerfClock;

// Opens a timing span for its lifetime; closed on every way out, a fault included. Span
// names are static texts.
class [[nodiscard]] SpanGuard {
public:
    explicit SpanGuard(std::string_view name);
    ~SpanGuard();
    SpanGuard(const SpanGuard&) = delete;
    SpanGuard& operator=(const SpanGuard&) = delete;

private:
    PerfSpan span_;
};

// Sees every span as it opens (true) and closes (false); none by default.
using SpanObserver = std::function<void(std::string_view name, bool opened)>;
void set_span_observer(SpanObserver observer);

// The step's name is a static text.
void record_startup_step_since(std::string_view name, TimingClock::time_point start);
// This thread's start-up steps, in the order they were recorded.
std::vector<StartupStep> startup_steps();

// The launch instant: fixed by the first call.
void fix_launch_instant();

// Milliseconds from `start` to now; 0 when the clock went backwards.
double ms_since(TimingClock::time_point start);

}  // namespace tavrik
