// The rate limit on plugins' log lines.
#include "app/plugins/plugin_log.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

TEST(PluginLog, FortyAtOnceThenTenASecondWithTheCountOfLinesLeftOut) {
    LogBuckets buckets;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1000s;
    int passed = 0;
    for (int i = 0; i < 50; ++i) passed += take_log_token(buckets, "p", t0).passes ? 1 : 0;
    EXPECT_EQ(passed, 40);
    EXPECT_EQ(buckets.at("p").dropped, 10u);
    // 0.05 s later half a token came back: still dropped.
    EXPECT_FALSE(take_log_token(buckets, "p", t0 + 50ms).passes);
    const LogDecision next = take_log_token(buckets, "p", t0 + 150ms);
    EXPECT_TRUE(next.passes);
    EXPECT_EQ(next.left_out, 11u);
    EXPECT_EQ(take_log_token(buckets, "p", t0 + 150ms).left_out, 0u);
    // Other plugins have buckets of their own.
    EXPECT_TRUE(take_log_token(buckets, "q", t0 + 150ms).passes);
}

TEST(PluginLog, ABucketNeverHoldsMoreThanForty) {
    LogBuckets buckets;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1000s;
    (void)take_log_token(buckets, "p", t0);
    int passed = 0;
    for (int i = 0; i < 100; ++i) passed += take_log_token(buckets, "p", t0 + 3600s).passes ? 1 : 0;
    EXPECT_EQ(passed, 40);
    // A clock that went backwards adds nothing.
    EXPECT_FALSE(take_log_token(buckets, "p", t0).passes);
}

}  // namespace
}  // namespace tavrik
