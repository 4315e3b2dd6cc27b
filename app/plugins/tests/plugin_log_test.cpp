// The rate limit on plugins' log lines.
#include "app/plugins/plugin_log.h"
#include "script/api/api_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A burst over the rate: the lines left out are counted, and the latest of them is shown with
// the count, whether the plugin logs again or goes quiet.
TEST(PluginLog, TheLatestLineLeftOutIsShownWithTheCount) {
    const auto t0 = std::chrono::steady_clock::time_point{} + 1000s;
    const std::string report = " of its lines were left out: it logged faster than 10 a second";
    for (const bool logs_again : {true, false}) {
        SCOPED_TRACE(logs_again ? "logs again" : "goes quiet");
        LogBuckets buckets;
        for (int i = 0; i < 40; ++i) EXPECT_EQ(admit_log_line(buckets, "p", 2, "line " + std::to_string(i), t0).size(), 1u);
        for (int i = 40; i < 45; ++i) EXPECT_TRUE(admit_log_line(buckets, "p", 2, "line " + std::to_string(i), t0).empty());
        EXPECT_TRUE(admit_log_line(buckets, "p", 0, "it failed: the last word", t0).empty());
        // Nothing is owed while the rate holds.
        EXPECT_TRUE(left_out_lines(buckets, t0 + 50ms).empty());
        const std::vector<PluginLogLine> told = logs_again ? admit_log_line(buckets, "p", 2, "later", t0 + 200ms)
                                                           : left_out_lines(buckets, t0 + 200ms);
        std::vector<PluginLogLine> want{{"p", 1, "5" + report}, {"p", 0, "it failed: the last word"}};
        if (logs_again) want.push_back({"p", 2, "later"});
        EXPECT_EQ(told, want);
        EXPECT_TRUE(left_out_lines(buckets, t0 + 10s).empty()) << "told once";
    }
    // One line left out is shown without a count.
    LogBuckets buckets;
    for (int i = 0; i < 40; ++i) (void)admit_log_line(buckets, "q", 2, "x", t0);
    (void)admit_log_line(buckets, "q", 1, "only one", t0);
    EXPECT_EQ(left_out_lines(buckets, t0 + 1s), (std::vector<PluginLogLine>{{"q", 1, "only one"}}));
}

// The reference tells authors the log's rate as this limit has it.
TEST(PluginLog, TheReferenceGivesTheLogsRate) {
    const std::string said = "- The log: " + std::to_string(static_cast<int>(kPluginLogBurst)) + " lines at once, then " +
                             std::to_string(static_cast<int>(kPluginLogRate)) + " a second;";
    EXPECT_NE(script::api::api_reference()->find(said), std::string::npos) << said;
}

}  // namespace
}  // namespace tavrik
