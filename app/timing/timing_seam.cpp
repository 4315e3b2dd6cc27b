#include "app/timing/timing_seam.h"

#include <mutex>

namespace tavrik {
namespace {

std::mutex observer_lock;
SpanObserver observer;

thread_local std::vector<StartupStep> steps;

std::once_flag launch_once;
TimingClock::time_point launch_at;


void tell(std::string_view name, bool opened) {
    SpanObserver copy;
    {
        std::lock_guard guard(observer_lock);
        if (!observer) return;
        copy = observer;
    }
    copy(name, opened);
}

}  // namespace

SpanGuard::SpanGuard(std::string_view name) : name_(name) { tell(name_, true); }
SpanGuard::~SpanGuard() { tell(name_, false); }

void set_span_observer(SpanObserver next) {
    std::lock_guard guard(observer_lock);
    observer = std::move(next);
}

void record_startup_step(std::string_view name, double ms) { steps.push_back({std::string(name), ms}); }

void record_startup_step_since(std::string_view name, TimingClock::time_point start) {
    record_startup_step(name, ms_since(start));
}

std::vector<StartupStep> startup_steps() { return steps; }
void clear_startup_steps_for_tests() { steps.clear(); }

void fix_launch_instant() {
    std::call_once(launch_once, [] { launch_at = TimingClock::now(); });
}

TimingClock::time_point launch_instant() {
    fix_launch_instant();
    return launch_at;
}

FrameStart begin_frame() { return {thread_alloc_counts(), TimingClock::now()}; }

double ms_since(TimingClock::time_point start) {
    auto elapsed = TimingClock::now() - start;
    if (elapsed.count() < 0) return 0.0;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace tavrik
