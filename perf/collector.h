#pragma once
// The frame collector. The frame loop opens a frame with begin_frame, wraps each stage in
// begin_span/end_span and closes it with end_frame; every span records its time and the
// allocations made inside it on the calling thread. The collector is per thread and takes no
// lock. Only the thread marked with watch_this_thread also keeps its open spans and frame
// start in the one shared WatchdogState, which the watchdog thread reads.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "perf/clock.h"

namespace tavrik {

struct FrameStart {
    std::uint64_t allocations = 0;
    PerfClock::time_point start;
};

struct [[nodiscard]] PerfSpan {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
    std::string_view name;  // static text
    PerfClock::time_point start;
};

struct SpanSample {
    std::string_view name;
    double ms = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
};

// File is the source file's name after its last "/".
struct DrawCause {
    std::string_view file;
    std::uint32_t line = 0;
    friend bool operator==(const DrawCause&, const DrawCause&) = default;
};

struct FrameRecord {
    std::optional<double> drawn;  // the toolkit's measure of the frame before, ms
    std::vector<SpanSample> samples;  // largest ms first
    std::vector<DrawCause> causes;
    double time = 0.0;  // input clock, seconds
    double ms = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t heap = 0;
    std::uint64_t texture_bytes = 0;
    std::uint32_t shapes = 0;
    std::uint32_t draw_calls = 0;
};

struct FrameSummary {
    std::optional<double> drawn;
    double time = 0.0;
    double ms = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t heap = 0;
    std::uint64_t texture_bytes = 0;
    std::uint16_t cause_ids[4] = {0, 0, 0, 0};  // 1-based into the draw-cause table, 0 = none
    std::uint32_t draw_calls = 0;
};

struct SpanTotal {
    std::string_view name;
    double ms = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
    std::uint64_t frames = 0;
};

struct StartupStep {
    std::string_view name;
    double ms = 0.0;
};
using StartupSteps = std::vector<StartupStep>;

inline constexpr std::size_t kHistoryFrames = 20'000;
inline constexpr double kHistorySeconds = 60.0;
inline constexpr std::size_t kSlowestFrames = 10;

struct PerfState {
    std::optional<FrameRecord> last;
    std::deque<FrameSummary> history;  // oldest first
    std::vector<FrameRecord> slowest;  // slowest first
    std::vector<SpanTotal> span_totals;  // order of first appearance, never trimmed
    StartupSteps startup;
    std::vector<DrawCause> draw_causes;  // id = position + 1, never trimmed
    std::uint64_t frames = 0;
};

struct WatchdogState {
    std::vector<std::string_view> open_spans;  // innermost last
    std::optional<PerfClock::time_point> frame_start;
    bool reported = false;
};

// The process's one WatchdogState and its mutex.
std::mutex& watchdog_mutex();
WatchdogState& watchdog_state();  // only under watchdog_mutex()

void watch_this_thread();
FrameStart begin_frame();
PerfSpan begin_span(std::string_view name);
void end_span(const PerfSpan& span);

struct FrameEnd {
    double ms = 0.0;
    std::uint64_t allocations = 0;
};
FrameEnd end_frame(const FrameStart& start, std::optional<double> drawn, std::vector<DrawCause> causes,
                   double time);
void record_paint_counts(std::uint32_t shapes, std::uint32_t draw_calls, std::uint64_t texture_bytes);

void record_startup_step(PerfClock::time_point start, std::string_view name);
void push_startup_step(std::string_view name, double ms);

// Fixed by the first call.
PerfClock::time_point launch_instant();

std::optional<FrameRecord> frame_spans_snapshot();
struct FramePoint {
    double time = 0.0;
    double ms = 0.0;
};
std::vector<FramePoint> frame_times_since(double now, double window);

// The calling thread's collector (statistics read it).
const PerfState& perf_state();

}  // namespace tavrik
