#include "app/process/timing_seam.h"

#include <mutex>

namespace tavrik {
namespace {

std::mutex observer_lock;
SpanObserver observer;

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

SpanGuard::SpanGuard(std::string_view name) : span_(begin_span(name)) { tell(name, true); }
SpanGuard::~SpanGuard() {
    end_span(span_);
    tell(span_.name, false);
}

void set_span_observer(SpanObserver next) {
    std::lock_guard guard(observer_lock);
    observer = std::move(next);
}

void record_startup_step_since(std::string_view name, TimingClock::time_point start) { record_startup_step(start, name); }

std::vector<StartupStep> startup_steps() {
    const StartupSteps& all = perf_state().startup;
    return {all.begin(), all.end()};
}

void fix_launch_instant() { (void)launch_instant(); }

double ms_since(TimingClock::time_point start) { return ms_between(start, perf_now()); }

}  // namespace tavrik
