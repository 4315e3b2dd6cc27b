#include "perf/threshold.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace tavrik {
namespace {

TEST(PerfThreshold, ReadsTrimmedMilliseconds) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* value;
        std::uint64_t micros;
    } cases[] = {
        {" 33.5 ", 33'500},  {"16", 16'000},    {"0", 0},           {"-5", 0},
        {"+2.5", 2'500},     {"1e3", 1'000'000}, {"0.0004", 0},      {"1.0019", 1'001},
        {"nan", 0},          {"-nan", 0},        {"NaN", 0},         {"1e400", kMax},
        {"-1e400", 0},       {"1e-400", 0},      {"inf", kMax},      {"-inf", 0},
        {"fast", 16'000},    {"", 16'000},       {"   ", 16'000},    {"12ms", 16'000},
        {"--1", 16'000},     {"+-1", 16'000},    {"0x10", 16'000},   {"1e19", kMax},
        {"\t7\n", 7'000},
    };
    for (const Case& c : cases) {
        std::optional<PerfMicros> threshold = threshold_from(c.value);
        ASSERT_TRUE(threshold) << c.value;
        EXPECT_EQ(threshold->count(), c.micros) << '"' << c.value << '"';
    }
}

TEST(PerfThreshold, UnsetOrNotUtf8TurnsReportsOff) {
    EXPECT_FALSE(threshold_from(nullptr));
    EXPECT_FALSE(threshold_from("1\xff"));
}

TEST(PerfThreshold, ReadOnceFromTheEnvironment) {
    ::setenv("TAVRIK_PERF", " 33.5 ", 1);
    auto first = perf_threshold();
    ::setenv("TAVRIK_PERF", "fast", 1);
    EXPECT_EQ(perf_threshold(), first);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->count(), 33'500u);
}

}  // namespace
}  // namespace tavrik
