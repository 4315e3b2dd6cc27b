// The cost of one timing span pair on the watched thread, and of the statistics over a full
// history.

#include <benchmark/benchmark.h>

#include "perf/collector.h"
#include "perf/stats.h"

namespace tavrik {
namespace {
namespace perf_bench {

void BM_SpanPair(benchmark::State& state) {
    watch_this_thread();
    FrameStart frame = begin_frame();
    for (auto _ : state) {
        PerfSpan span = begin_span("editor: parse");
        end_span(span);
    }
    benchmark::DoNotOptimize(end_frame(frame, std::nullopt, {}, 0.0));
}
BENCHMARK(BM_SpanPair);

void BM_PerfStatsFullHistory(benchmark::State& state) {
    // 40 s of frames at 500 a second: the history is full at 20,000.
    for (int i = 0; i < 20'000; ++i) {
        FrameStart frame = begin_frame();
        PerfSpan span = begin_span(i % 3 == 0 ? "layout" : "paint");
        end_span(span);
        (void)end_frame(frame, i % 2 == 0 ? std::optional<double>(i % 17) : std::nullopt,
                        {{"app.cpp", static_cast<std::uint32_t>(i % 9)}}, 100.0 + i * 0.002);
    }
    for (auto _ : state) benchmark::DoNotOptimize(perf_stats(140.0));
}
BENCHMARK(BM_PerfStatsFullHistory)->Unit(benchmark::kMicrosecond);

}  // namespace perf_bench
}  // namespace
}  // namespace tavrik
