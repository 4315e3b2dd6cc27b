#include "perf/collector.h"

#include <gtest/gtest.h>

#include <string>

#include "perf/tests/fake_clock.h"
#include "shared/alloc_counts.h"

namespace tavrik {
namespace {

WatchdogState watchdog_snapshot() {
    std::lock_guard lock(watchdog_mutex());
    return watchdog_state();
}

using testing::advance_ms;
using testing::FakeClock;
using testing::on_fresh_thread;

FrameEnd plain_frame(double ms, double time, std::vector<DrawCause> causes = {}) {
    FrameStart start = begin_frame();
    advance_ms(ms);
    return end_frame(start, std::nullopt, std::move(causes), time);
}

TEST(Collector, SameNameTwiceInOneFrameAddsUp) {
    FakeClock clock;
    on_fresh_thread([] {
        FrameStart frame = begin_frame();
        PerfSpan a = begin_span("layout");
        count_request(100);
        advance_ms(2);
        end_span(a);
        PerfSpan other = begin_span("paint");
        advance_ms(5);
        end_span(other);
        PerfSpan b = begin_span("layout");
        count_request(20);
        count_request(30);
        advance_ms(4);
        end_span(b);
        count_request(1);
        FrameEnd end = end_frame(frame, 3.5, {}, 1.0);

        EXPECT_DOUBLE_EQ(end.ms, 11.0);
        EXPECT_EQ(end.allocations, 4u);
        auto last = frame_spans_snapshot();
        ASSERT_TRUE(last);
        ASSERT_EQ(last->samples.size(), 2u);
        EXPECT_EQ(last->samples[0].name, "layout");  // 6 ms sorts ahead of 5 ms
        EXPECT_DOUBLE_EQ(last->samples[0].ms, 6.0);
        EXPECT_EQ(last->samples[0].allocations, 3u);
        EXPECT_EQ(last->samples[0].bytes, 150u);
        EXPECT_EQ(last->samples[1].name, "paint");
        EXPECT_EQ(last->drawn, 3.5);

        // A new frame starts with an empty sample list; totals count frames per name.
        FrameStart next = begin_frame();
        PerfSpan c = begin_span("layout");
        advance_ms(1);
        end_span(c);
        (void)end_frame(next, std::nullopt, {}, 1.1);
        const PerfState& state = perf_state();
        ASSERT_EQ(state.span_totals.size(), 2u);
        EXPECT_EQ(state.span_totals[0].name, "layout");
        EXPECT_DOUBLE_EQ(state.span_totals[0].ms, 7.0);
        EXPECT_EQ(state.span_totals[0].frames, 2u);
        EXPECT_EQ(state.span_totals[1].frames, 1u);
        EXPECT_EQ(state.frames, 2u);
    });
}

TEST(Collector, EqualSamplesKeepRecordingOrder) {
    FakeClock clock;
    on_fresh_thread([] {
        FrameStart frame = begin_frame();
        for (std::string_view name : {"a", "b", "c"}) {
            PerfSpan span = begin_span(name);
            advance_ms(name == "c" ? 3 : 1);
            end_span(span);
        }
        (void)end_frame(frame, std::nullopt, {}, 0.0);
        auto last = frame_spans_snapshot();
        ASSERT_EQ(last->samples.size(), 3u);
        EXPECT_EQ(last->samples[0].name, "c");
        EXPECT_EQ(last->samples[1].name, "a");
        EXPECT_EQ(last->samples[2].name, "b");
    });
}

TEST(Collector, WatchedThreadKeepsOpenSpansForTheWatchdog) {
    FakeClock clock;
    on_fresh_thread([] {
        watch_this_thread();
        FrameStart frame = begin_frame();
        EXPECT_TRUE(watchdog_snapshot().frame_start);
        PerfSpan outer = begin_span("x");
        PerfSpan middle = begin_span("y");
        PerfSpan inner = begin_span("x");
        PerfSpan innermost = begin_span("z");
        using Names = std::vector<std::string_view>;
        EXPECT_EQ(watchdog_snapshot().open_spans, (Names{"x", "y", "x", "z"}));
        // Ending an "x" removes the innermost "x" and everything opened after it.
        end_span(inner);
        EXPECT_EQ(watchdog_snapshot().open_spans, (Names{"x", "y"}));
        end_span(innermost);  // no longer listed: the list stays as it is
        EXPECT_EQ(watchdog_snapshot().open_spans, (Names{"x", "y"}));
        end_span(middle);
        end_span(outer);
        EXPECT_TRUE(watchdog_snapshot().open_spans.empty());

        // A span left open across begin_frame is dropped from the list but counts in the
        // frame where it ends.
        PerfSpan carried = begin_span("carried");
        (void)end_frame(frame, std::nullopt, {}, 0.0);
        EXPECT_FALSE(watchdog_snapshot().frame_start);
        FrameStart second = begin_frame();
        EXPECT_TRUE(watchdog_snapshot().open_spans.empty());
        advance_ms(7);
        end_span(carried);
        (void)end_frame(second, std::nullopt, {}, 0.1);
        auto last = frame_spans_snapshot();
        ASSERT_EQ(last->samples.size(), 1u);
        EXPECT_EQ(last->samples[0].name, "carried");
        EXPECT_DOUBLE_EQ(last->samples[0].ms, 7.0);
    });
}

TEST(Collector, UnwatchedThreadNeverTouchesTheWatchdogState) {
    FakeClock clock;
    on_fresh_thread([] {
        FrameStart frame = begin_frame();
        PerfSpan span = begin_span("elsewhere");
        EXPECT_TRUE(watchdog_snapshot().open_spans.empty());
        EXPECT_FALSE(watchdog_snapshot().frame_start);
        end_span(span);
        (void)end_frame(frame, std::nullopt, {}, 0.0);
    });
}

TEST(Collector, SlowestTenKeepsTiesOut) {
    FakeClock clock;
    on_fresh_thread([] {
        for (int i = 1; i <= 10; ++i) plain_frame(10.0 * i, i * 0.01);
        const PerfState& state = perf_state();
        ASSERT_EQ(state.slowest.size(), 10u);
        EXPECT_DOUBLE_EQ(state.slowest.front().ms, 100.0);
        EXPECT_DOUBLE_EQ(state.slowest.back().ms, 10.0);

        plain_frame(10.0, 0.5);  // as slow as the tenth: not kept
        EXPECT_DOUBLE_EQ(state.slowest.back().time, 0.01);
        plain_frame(10.5, 0.6);  // slower: replaces the tenth
        ASSERT_EQ(state.slowest.size(), 10u);
        EXPECT_DOUBLE_EQ(state.slowest.back().ms, 10.5);
        EXPECT_DOUBLE_EQ(state.slowest.back().time, 0.6);
    });
}

TEST(Collector, HistoryKeepsOneMinuteAndAtMostTwentyThousand) {
    FakeClock clock;
    on_fresh_thread([] {
        plain_frame(1, 0.0);
        plain_frame(1, 30.0);
        plain_frame(1, 60.0);  // exactly 60 s after the oldest: kept
        EXPECT_EQ(perf_state().history.size(), 3u);
        plain_frame(1, 60.5);
        EXPECT_EQ(perf_state().history.size(), 3u);
        EXPECT_DOUBLE_EQ(perf_state().history.front().time, 30.0);
        plain_frame(1, 200.0);  // drops everything older
        EXPECT_EQ(perf_state().history.size(), 1u);
    });
    on_fresh_thread([] {
        for (int i = 0; i < 20'005; ++i) plain_frame(0, 1.0 + i * 1e-4);
        EXPECT_EQ(perf_state().history.size(), kHistoryFrames);
        EXPECT_EQ(perf_state().frames, 20'005u);
    });
}

TEST(Collector, FirstFourCausesGetIds) {
    FakeClock clock;
    on_fresh_thread([] {
        std::vector<DrawCause> six = {{"a.cpp", 1}, {"b.cpp", 2}, {"a.cpp", 1}, {"c.cpp", 3}, {"d.cpp", 4}, {"e.cpp", 5}};
        plain_frame(1, 0.0, six);
        EXPECT_EQ(frame_spans_snapshot()->causes.size(), 6u);
        const FrameSummary& summary = perf_state().history.back();
        EXPECT_EQ(summary.cause_ids[0], 1);
        EXPECT_EQ(summary.cause_ids[1], 2);
        EXPECT_EQ(summary.cause_ids[2], 1);
        EXPECT_EQ(summary.cause_ids[3], 3);
        EXPECT_EQ(perf_state().draw_causes.size(), 3u);  // the fifth and sixth never enter the table

        plain_frame(1, 0.1, {{"a.cpp", 2}});  // same file, other line: a new cause
        const FrameSummary& next = perf_state().history.back();
        EXPECT_EQ(next.cause_ids[0], 4);
        EXPECT_EQ(next.cause_ids[1], 0);
    });
}

TEST(Collector, PaintCountsFillTheLastFrameOnly) {
    FakeClock clock;
    on_fresh_thread([] {
        record_paint_counts(1, 2, 3);  // before any frame: nothing to fill
        EXPECT_FALSE(frame_spans_snapshot());
        plain_frame(5, 0.0);
        record_paint_counts(40, 7, 4096);
        auto last = frame_spans_snapshot();
        EXPECT_EQ(last->shapes, 40u);
        EXPECT_EQ(last->draw_calls, 7u);
        EXPECT_EQ(last->texture_bytes, 4096u);
        EXPECT_EQ(perf_state().history.back().draw_calls, 7u);
        EXPECT_EQ(perf_state().history.back().texture_bytes, 4096u);
        EXPECT_EQ(perf_state().slowest.front().draw_calls, 0u);
    });
}

TEST(Collector, StartupStepsAndRecentFrameTimes) {
    FakeClock clock;
    on_fresh_thread([] {
        PerfClock::time_point start = perf_now();
        advance_ms(12.5);
        record_startup_step(start, "open vault");
        push_startup_step("first frame", 3.0);
        ASSERT_EQ(perf_state().startup.size(), 2u);
        EXPECT_EQ(perf_state().startup[0].name, "open vault");
        EXPECT_DOUBLE_EQ(perf_state().startup[0].ms, 12.5);
        EXPECT_EQ(perf_state().startup[1].name, "first frame");

        plain_frame(1, 7.0);
        plain_frame(2, 8.0);
        plain_frame(3, 9.0);
        auto points = frame_times_since(10.0, 2.0);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_DOUBLE_EQ(points[0].time, 8.0);
        EXPECT_DOUBLE_EQ(points[1].ms, 3.0);
    });
}

TEST(Collector, ClockGoingBackwardsGivesZero) {
    EXPECT_EQ(ms_between(PerfClock::time_point(std::chrono::seconds(5)), PerfClock::time_point(std::chrono::seconds(4))), 0.0);
    EXPECT_DOUBLE_EQ(ms_between(PerfClock::time_point(std::chrono::seconds(4)),
                                PerfClock::time_point(std::chrono::seconds(5) + std::chrono::microseconds(1500))),
                     1001.5);
}

}  // namespace
}  // namespace tavrik
