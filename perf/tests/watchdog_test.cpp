#include "perf/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "perf/collector.h"
#include "perf/tests/fake_clock.h"

namespace tavrik {
namespace {

using testing::advance_ms;
using testing::FakeClock;
using testing::on_fresh_thread;

TEST(StallReport, NothingWithoutAFrame) {
    FakeClock clock;
    on_fresh_thread([] {
        FrameStart frame = begin_frame();  // not watched: the shared state stays empty
        advance_ms(60'000);
        EXPECT_FALSE(stall_report(kStallLimit));
        (void)end_frame(frame, std::nullopt, {}, 0.0);
    });
}

TEST(StallReport, LimitIsInclusiveAndReportsOnce) {
    FakeClock clock;
    on_fresh_thread([] {
        watch_this_thread();
        FrameStart frame = begin_frame();
        advance_ms(9'900);
        EXPECT_FALSE(stall_report(kStallLimit));
        advance_ms(99.999);
        EXPECT_FALSE(stall_report(kStallLimit));
        advance_ms(0.001);  // exactly 10 s
        EXPECT_EQ(stall_report(kStallLimit), "The window has been stuck for 10 s, in: nothing tavrik times");
        for (int i = 0; i < 8; ++i) {  // checks every 2 s up to 25 s: nothing more
            advance_ms(2'000);
            EXPECT_FALSE(stall_report(kStallLimit));
        }
        (void)end_frame(frame, std::nullopt, {}, 0.0);

        // The next frame may be reported again.
        FrameStart next = begin_frame();
        PerfSpan outer = begin_span("show_editors");
        PerfSpan inner = begin_span("editor: parse");
        advance_ms(11'600);
        EXPECT_EQ(stall_report(kStallLimit), "The window has been stuck for 12 s, in: show_editors > editor: parse");
        end_span(inner);
        end_span(outer);
        (void)end_frame(next, std::nullopt, {}, 0.0);
        EXPECT_FALSE(stall_report(kStallLimit));
    });
}

TEST(StallReport, SecondsRoundToNearestLikePrintf) {
    FakeClock clock;
    // 10.5 s is an exact tie: printf rounds it to even, as Python's '%.0f' does.
    for (auto [ms, text] : {std::pair{10'499.0, "10"}, {10'500.0, "10"}, {11'500.0, "12"}, {10'501.0, "11"}}) {
        on_fresh_thread([ms, text] {
            watch_this_thread();
            FrameStart frame = begin_frame();
            advance_ms(ms);
            auto report = stall_report(kStallLimit);
            ASSERT_TRUE(report);
            EXPECT_EQ(*report, std::string("The window has been stuck for ") + text + " s, in: nothing tavrik times");
            (void)end_frame(frame, std::nullopt, {}, 0.0);
        });
    }
}

}  // namespace
}  // namespace tavrik
