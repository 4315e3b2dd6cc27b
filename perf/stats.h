#pragma once
// Statistics over the calling thread's frame collector, and the one-line report of a slow
// frame. Both read the collector of the thread that ends the frames (the UI thread).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "perf/collector.h"
#include "perf/threshold.h"

namespace tavrik {

struct DrawCauseRow {
    std::string file;
    std::uint32_t line = 0;
    std::uint64_t frames = 0;
};

// Averages per frame in which the span ran.
struct SpanRow {
    std::string_view name;
    double ms = 0.0;
    double allocations = 0.0;
    double bytes = 0.0;
};

struct PerfStats {
    std::vector<DrawCauseRow> draw_causes;  // last 10 s, most frames first
    std::vector<FramePoint> frame_points;  // the history, oldest first
    std::vector<SpanRow> spans;  // slowest first
    std::vector<FrameRecord> slowest;
    StartupSteps startup;
    std::vector<double> heap_points;
    std::uint64_t frames = 0;
    double median_ms = 0.0;
    double p95_ms = 0.0;
    double max_ms = 0.0;
    double median_drawn = 0.0;
    std::uint64_t median_allocations = 0;
    std::uint64_t texture_bytes = 0;
    double fps = 0.0;
    std::uint64_t live_heap = 0;
    std::uint64_t peak_heap = 0;
    std::uint32_t median_draw_calls = 0;
};

// `now` is on the toolkit's input clock, in seconds.
PerfStats perf_stats(double now);

// "frame 20.00 ms, …" about the last frame when it took at least `threshold`.
std::optional<std::string> slow_frame_report(PerfMicros threshold);

}  // namespace tavrik
