#include "perf/stats.h"

#include <algorithm>
#include <cmath>

#include "perf/report_text.h"
#include "shared/alloc_counts.h"

namespace tavrik {
namespace {

// Position round(x), halves going up.
std::size_t nearest_position(double x) { return static_cast<std::size_t>(std::floor(x + 0.5)); }

template <typename T>
T middle_value(std::vector<T> values) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void frame_time_figures(const std::deque<FrameSummary>& history, PerfStats& stats) {
    std::vector<double> times;
    times.reserve(history.size());
    for (const FrameSummary& entry : history) times.push_back(entry.ms);
    if (times.empty()) return;
    std::sort(times.begin(), times.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
    double last = static_cast<double>(times.size() - 1);
    stats.median_ms = times[nearest_position(last / 2.0)];
    stats.p95_ms = times[nearest_position(last * 0.95)];
    stats.max_ms = times.back();
}

std::vector<DrawCauseRow> draw_cause_rows(const PerfState& state, double now) {
    std::vector<std::uint64_t> counts(state.draw_causes.size(), 0);
    for (const FrameSummary& entry : state.history) {
        if (now - entry.time > 10.0) continue;
        for (std::uint16_t id : entry.cause_ids) {
            if (id != 0 && id <= counts.size()) counts[id - 1] += 1;
        }
    }
    std::vector<DrawCauseRow> rows;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) rows.push_back({std::string(state.draw_causes[i].file), state.draw_causes[i].line, counts[i]});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DrawCauseRow& a, const DrawCauseRow& b) { return a.frames > b.frames; });
    return rows;
}

}  // namespace

PerfStats perf_stats(double now) {
    const PerfState& state = perf_state();
    PerfStats stats;
    frame_time_figures(state.history, stats);

    std::vector<double> drawn;
    std::vector<std::uint64_t> allocations;
    std::vector<std::uint32_t> draw_calls;
    std::size_t lately = 0;
    for (const FrameSummary& entry : state.history) {
        if (entry.drawn) drawn.push_back(*entry.drawn);
        allocations.push_back(entry.allocations);
        draw_calls.push_back(entry.draw_calls);
        if (now - entry.time <= 10.0) ++lately;
        stats.frame_points.push_back({entry.time, entry.ms});
        stats.heap_points.push_back(static_cast<double>(entry.heap));
        stats.texture_bytes += entry.texture_bytes;
    }
    stats.median_drawn = middle_value(std::move(drawn));
    stats.median_allocations = middle_value(std::move(allocations));
    stats.median_draw_calls = middle_value(std::move(draw_calls));
    stats.fps = static_cast<double>(lately) / std::min(10.0, std::max(1.0, now));

    stats.draw_causes = draw_cause_rows(state, now);

    for (const SpanTotal& total : state.span_totals) {
        double frames = static_cast<double>(total.frames);
        stats.spans.push_back({total.name, total.ms / frames, static_cast<double>(total.allocations) / frames,
                               static_cast<double>(total.bytes) / frames});
    }
    std::stable_sort(stats.spans.begin(), stats.spans.end(), [](const SpanRow& a, const SpanRow& b) { return a.ms > b.ms; });

    stats.slowest = state.slowest;
    stats.startup = state.startup;
    stats.live_heap = live_bytes();
    stats.peak_heap = peak_bytes();
    stats.frames = state.frames;
    return stats;
}

std::optional<std::string> slow_frame_report(PerfMicros threshold) {
    const std::optional<FrameRecord>& last = perf_state().last;
    if (!last) return std::nullopt;
    double threshold_ms = static_cast<double>(threshold.count()) / 1000.0;
    if (last->ms < threshold_ms) return std::nullopt;

    std::string text = "frame " + fixed_decimals(last->ms, 2) + " ms, " + std::to_string(last->allocations) +
                       " allocations, heap " + human_bytes(last->heap) + ", " + std::to_string(last->shapes) +
                       " shapes in " + std::to_string(last->draw_calls) + " draw calls";
    if (last->texture_bytes > 0) text += ", " + human_bytes(last->texture_bytes) + " of textures sent";
    text += ": ";
    for (std::size_t i = 0; i < last->samples.size(); ++i) {
        const SpanSample& sample = last->samples[i];
        if (i > 0) text += ", ";
        text += std::string(sample.name) + " " + fixed_decimals(sample.ms, 2) + " ms " +
                std::to_string(sample.allocations) + " (" + human_bytes(sample.bytes) + ")";
    }
    if (last->drawn) text += " (the frame before, drawn: " + fixed_decimals(*last->drawn, 2) + " ms)";
    if (!last->causes.empty()) {
        text += " [asked by ";
        for (std::size_t i = 0; i < last->causes.size(); ++i) {
            if (i > 0) text += ", ";
            text += std::string(last->causes[i].file) + ":" + std::to_string(last->causes[i].line);
        }
        text += "]";
    }
    text += " at " + fixed_decimals(last->time, 2) + " s";
    return text;
}

}  // namespace tavrik
