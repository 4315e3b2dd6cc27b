#include "perf/stats.h"

#include <gtest/gtest.h>

#include "perf/tests/fake_clock.h"
#include "shared/alloc_counts.h"

namespace tavrik {
namespace {

using testing::advance_ms;
using testing::FakeClock;
using testing::on_fresh_thread;

void frame(double ms, double time, std::vector<DrawCause> causes = {}, std::optional<double> drawn = std::nullopt,
           int allocations = 0) {
    FrameStart start = begin_frame();
    for (int i = 0; i < allocations; ++i) count_request(8);
    advance_ms(ms);
    (void)end_frame(start, drawn, std::move(causes), time);
}

TEST(PerfStats, EmptyCollectorGivesZeros) {
    on_fresh_thread([] {
        PerfStats stats = perf_stats(5.0);
        EXPECT_EQ(stats.median_ms, 0.0);
        EXPECT_EQ(stats.p95_ms, 0.0);
        EXPECT_EQ(stats.max_ms, 0.0);
        EXPECT_EQ(stats.median_drawn, 0.0);
        EXPECT_EQ(stats.median_allocations, 0u);
        EXPECT_EQ(stats.fps, 0.0);
        EXPECT_TRUE(stats.frame_points.empty());
    });
}

TEST(PerfStats, MedianAndP95Positions) {
    FakeClock clock;
    struct Case {
        std::vector<double> ms;
        double median, p95, max;
    };
    for (const Case& c : {Case{{4, 2, 1, 3}, 3, 4, 4}, Case{{5, 3, 1, 2, 4}, 3, 5, 5}, Case{{7}, 7, 7, 7}}) {
        on_fresh_thread([&c] {
            for (double ms : c.ms) frame(ms, 1.0);
            PerfStats stats = perf_stats(1.0);
            EXPECT_DOUBLE_EQ(stats.median_ms, c.median);
            EXPECT_DOUBLE_EQ(stats.p95_ms, c.p95);
            EXPECT_DOUBLE_EQ(stats.max_ms, c.max);
        });
    }
}

TEST(PerfStats, DrawnAllocationsAndDrawCallMedians) {
    FakeClock clock;
    on_fresh_thread([] {
        frame(1, 1.0, {}, 8.0);
        frame(1, 1.1, {}, std::nullopt, 10);
        record_paint_counts(0, 5, 100);
        frame(1, 1.2, {}, 2.0, 3);
        record_paint_counts(0, 9, 50);
        frame(1, 1.3, {}, 4.0, 1);
        PerfStats stats = perf_stats(1.3);
        EXPECT_DOUBLE_EQ(stats.median_drawn, 4.0);  // of 2, 4, 8: position 1
        EXPECT_EQ(stats.median_allocations, 3u);  // of 0, 1, 3, 10: position 2
        EXPECT_EQ(stats.median_draw_calls, 5u);  // of 0, 0, 5, 9: position 2
        EXPECT_EQ(stats.texture_bytes, 150u);
        EXPECT_EQ(stats.frames, 4u);
        ASSERT_EQ(stats.heap_points.size(), 4u);
    });
}

TEST(PerfStats, FpsDividesByNowClampedToOneToTen) {
    FakeClock clock;
    on_fresh_thread([] {
        frame(1, 0.1);
        frame(1, 0.2);
        EXPECT_DOUBLE_EQ(perf_stats(0.4).fps, 2.0);
    });
    on_fresh_thread([] {
        for (int i = 0; i < 30; ++i) frame(1, 105.0 + i * 0.5);  // 105 … 119.5
        EXPECT_DOUBLE_EQ(perf_stats(120.0).fps, 2.0);  // 110 … 119.5 are within 10 s: 20 frames, over 10
    });
}

TEST(PerfStats, DrawCausesCountRecentFramesInFirstSeenOrder) {
    FakeClock clock;
    on_fresh_thread([] {
        DrawCause old{"old.cpp", 1}, a{"a.cpp", 5}, b{"b.cpp", 6}, c{"c.cpp", 7};
        frame(1, 1.0, {old});  // more than 10 s before now
        frame(1, 20.0, {a, b});
        frame(1, 21.0, {b, a});
        frame(1, 22.0, {a, b, c});
        frame(1, 23.0, {c});
        PerfStats stats = perf_stats(25.0);
        ASSERT_EQ(stats.draw_causes.size(), 3u);
        EXPECT_EQ(stats.draw_causes[0].file, "a.cpp");
        EXPECT_EQ(stats.draw_causes[0].frames, 3u);
        EXPECT_EQ(stats.draw_causes[1].file, "b.cpp");
        EXPECT_EQ(stats.draw_causes[2].file, "c.cpp");
        EXPECT_EQ(stats.draw_causes[2].line, 7u);
        EXPECT_EQ(stats.draw_causes[2].frames, 2u);
    });
}

TEST(PerfStats, SpanRowsAverageOverTheFramesTheyRanIn) {
    FakeClock clock;
    on_fresh_thread([] {
        for (int i = 0; i < 2; ++i) {
            FrameStart start = begin_frame();
            PerfSpan s = begin_span("layout");
            count_request(64);
            advance_ms(i == 0 ? 2 : 4);
            end_span(s);
            if (i == 1) {
                PerfSpan p = begin_span("paint");
                advance_ms(2.5);
                end_span(p);
            }
            (void)end_frame(start, std::nullopt, {}, 1.0 + i);
        }
        PerfStats stats = perf_stats(2.0);
        ASSERT_EQ(stats.spans.size(), 2u);
        EXPECT_EQ(stats.spans[0].name, "layout");  // 3 ms average over two frames
        EXPECT_DOUBLE_EQ(stats.spans[0].ms, 3.0);
        EXPECT_DOUBLE_EQ(stats.spans[0].allocations, 1.0);
        EXPECT_DOUBLE_EQ(stats.spans[0].bytes, 64.0);
        EXPECT_EQ(stats.spans[1].name, "paint");
        EXPECT_DOUBLE_EQ(stats.spans[1].ms, 2.5);
    });
}

TEST(SlowFrameReport, ThresholdAndOptionalParts) {
    FakeClock clock;
    on_fresh_thread([] {
        EXPECT_FALSE(slow_frame_report(PerfMicros(0)));  // no frame yet

        FrameStart start = begin_frame();
        PerfSpan s = begin_span("show_editors");
        count_request(2048);
        count_request(10);
        advance_ms(12.346);
        end_span(s);
        PerfSpan p = begin_span("paint");
        advance_ms(7.66);
        end_span(p);
        (void)end_frame(start, std::nullopt, {}, 3.125);
        record_paint_counts(120, 9, 0);

        EXPECT_FALSE(slow_frame_report(PerfMicros(20'010)));
        EXPECT_EQ(slow_frame_report(PerfMicros(20'000)),
                  "frame 20.01 ms, 2 allocations, heap 0 B, 120 shapes in 9 draw calls: "
                  "show_editors 12.35 ms 2 (2 KB), paint 7.66 ms 0 (0 B) at 3.12 s");

        FrameStart next = begin_frame();
        advance_ms(1.004);
        (void)end_frame(next, 16.675, {{"app.cpp", 40}, {"editor.cpp", 7}}, 4.0);
        record_paint_counts(3, 1, 3 * 1024 * 1024 / 2);
        EXPECT_EQ(slow_frame_report(PerfMicros(0)),
                  "frame 1.00 ms, 0 allocations, heap 0 B, 3 shapes in 1 draw calls, 1.5 MB of textures sent: "
                  " (the frame before, drawn: 16.68 ms) [asked by app.cpp:40, editor.cpp:7] at 4.00 s");
    });
}

}  // namespace
}  // namespace tavrik
