#include "perf/collector.h"

#include <algorithm>
#include <limits>

#include "shared/alloc_counts.h"

namespace tavrik {
namespace {

thread_local bool watched = false;
thread_local std::vector<SpanSample> samples;
thread_local PerfState state;

std::mutex watchdog_lock;
WatchdogState shared_watchdog;

void sort_slowest_first(std::vector<SpanSample>& list) {
    std::stable_sort(list.begin(), list.end(), [](const SpanSample& a, const SpanSample& b) { return a.ms > b.ms; });
}

std::uint16_t cause_id(std::vector<DrawCause>& table, const DrawCause& cause) {
    auto found = std::find(table.begin(), table.end(), cause);
    std::size_t pos = static_cast<std::size_t>(found - table.begin());
    if (found == table.end()) table.push_back(cause);
    std::size_t id = pos + 1;
    return id > std::numeric_limits<std::uint16_t>::max() ? 0 : static_cast<std::uint16_t>(id);
}

void collect_frame(FrameRecord record) {
    state.frames += 1;

    for (const SpanSample& sample : record.samples) {
        auto total = std::find_if(state.span_totals.begin(), state.span_totals.end(),
                                  [&](const SpanTotal& t) { return t.name == sample.name; });
        if (total != state.span_totals.end()) {
            total->ms += sample.ms;
            total->allocations += sample.allocations;
            total->bytes += sample.bytes;
            total->frames += 1;
        } else {
            state.span_totals.push_back({sample.name, sample.ms, sample.allocations, sample.bytes, 1});
        }
    }

    if (state.slowest.size() < kSlowestFrames || record.ms > state.slowest.back().ms) {
        state.slowest.push_back(record);
        std::stable_sort(state.slowest.begin(), state.slowest.end(),
                         [](const FrameRecord& a, const FrameRecord& b) { return a.ms > b.ms; });
        if (state.slowest.size() > kSlowestFrames) state.slowest.resize(kSlowestFrames);
    }

    FrameSummary summary{record.drawn, record.time, record.ms, record.allocations, record.heap, 0, {0, 0, 0, 0}, 0};
    for (std::size_t i = 0; i < 4 && i < record.causes.size(); ++i) {
        summary.cause_ids[i] = cause_id(state.draw_causes, record.causes[i]);
    }
    state.history.push_back(summary);
    while (state.history.size() > kHistoryFrames ||
           (!state.history.empty() && record.time - state.history.front().time > kHistorySeconds)) {
        state.history.pop_front();
    }

    state.last = std::move(record);
}

}  // namespace

std::mutex& watchdog_mutex() { return watchdog_lock; }
WatchdogState& watchdog_state() { return shared_watchdog; }

void watch_this_thread() { watched = true; }

FrameStart begin_frame() {
    if (watched) {
        std::lock_guard lock(watchdog_lock);
        shared_watchdog.frame_start = perf_now();
        shared_watchdog.open_spans.clear();
        shared_watchdog.reported = false;
    }
    return {thread_alloc_counts().allocations, perf_now()};
}

PerfSpan begin_span(std::string_view name) {
    if (watched) {
        std::lock_guard lock(watchdog_lock);
        shared_watchdog.open_spans.push_back(name);
    }
    ThreadAllocCounts counts = thread_alloc_counts();
    return {counts.allocations, counts.bytes, name, perf_now()};
}

void end_span(const PerfSpan& span) {
    if (watched) {
        std::lock_guard lock(watchdog_lock);
        auto& open = shared_watchdog.open_spans;
        for (std::size_t i = open.size(); i > 0; --i) {
            if (open[i - 1] == span.name) {
                open.resize(i - 1);
                break;
            }
        }
    }
    double ms = ms_between(span.start, perf_now());
    ThreadAllocCounts counts = thread_alloc_counts();
    std::uint64_t allocations = counts.allocations - span.allocations;
    std::uint64_t bytes = counts.bytes - span.bytes;

    auto sample = std::find_if(samples.begin(), samples.end(), [&](const SpanSample& s) { return s.name == span.name; });
    if (sample != samples.end()) {
        sample->ms += ms;
        sample->allocations += allocations;
        sample->bytes += bytes;
    } else {
        samples.push_back({span.name, ms, allocations, bytes});
    }
}

FrameEnd end_frame(const FrameStart& start, std::optional<double> drawn, std::vector<DrawCause> causes,
                   double time) {
    if (watched) {
        std::lock_guard lock(watchdog_lock);
        shared_watchdog.frame_start.reset();
        shared_watchdog.open_spans.clear();
    }
    double ms = ms_between(start.start, perf_now());
    std::uint64_t allocations = thread_alloc_counts().allocations - start.allocations;

    std::vector<SpanSample> frame_samples;
    frame_samples.swap(samples);
    sort_slowest_first(frame_samples);

    FrameRecord record;
    record.drawn = drawn;
    record.samples = std::move(frame_samples);
    record.causes = std::move(causes);
    record.time = time;
    record.ms = ms;
    record.allocations = allocations;
    record.heap = live_bytes();
    collect_frame(std::move(record));
    return {ms, allocations};
}

void record_paint_counts(std::uint32_t shapes, std::uint32_t draw_calls, std::uint64_t texture_bytes) {
    if (!state.history.empty()) {
        state.history.back().draw_calls = draw_calls;
        state.history.back().texture_bytes = texture_bytes;
    }
    if (state.last) {
        state.last->shapes = shapes;
        state.last->draw_calls = draw_calls;
        state.last->texture_bytes = texture_bytes;
    }
}

void record_startup_step(PerfClock::time_point start, std::string_view name) {
    state.startup.push_back({name, ms_between(start, perf_now())});
}

void push_startup_step(std::string_view name, double ms) { state.startup.push_back({name, ms}); }

PerfClock::time_point launch_instant() {
    static const PerfClock::time_point instant = perf_now();
    return instant;
}

std::optional<FrameRecord> frame_spans_snapshot() { return state.last; }

std::vector<FramePoint> frame_times_since(double now, double window) {
    std::vector<FramePoint> points;
    for (const FrameSummary& entry : state.history) {
        if (now - entry.time <= window) points.push_back({entry.time, entry.ms});
    }
    return points;
}

const PerfState& perf_state() { return state; }

}  // namespace tavrik
