#include "perf/script_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavrik {
namespace {

TEST(ScriptTiming, AddsUpByName) {
    std::vector<ScriptTiming> timings;
    record_script_timing(timings, "render", 2.0);
    record_script_timing(timings, "fetch", 1.0);
    record_script_timing(timings, "render", 5.0);
    record_script_timing(timings, "render", NAN);
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_EQ(timings[0].name, "render");
    EXPECT_EQ(timings[0].count, 3u);
    EXPECT_EQ(timings[0].longest_ms, 5.0);  // a NaN measurement does not replace it
    EXPECT_TRUE(std::isnan(timings[0].total_ms));

    record_script_timing(timings, "fetch", 0.5);
    EXPECT_DOUBLE_EQ(timings[1].total_ms, 1.5);
    EXPECT_EQ(timings[1].longest_ms, 1.0);
}

TEST(ScriptTiming, KeepsTheFirstSixtyFourNames) {
    std::vector<ScriptTiming> timings;
    for (int i = 0; i < 65; ++i) record_script_timing(timings, "t" + std::to_string(i), 1.0);
    record_script_timing(timings, "t64", 1.0);
    ASSERT_EQ(timings.size(), 64u);
    EXPECT_EQ(timings.back().name, "t63");
    record_script_timing(timings, "t0", 1.0);
    EXPECT_EQ(timings.front().count, 2u);
}

}  // namespace
}  // namespace tavrik
