#include "ui/kit/widgets/charts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrik {
namespace {

TEST(Charts, DownsampleKeepsPeaks) {
    std::vector<double> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i);
    samples[500] = 5000.0;
    auto out = downsample_peaks(samples, 172);
    ASSERT_EQ(out.size(), 172u);
    // bucket i covers [i*1000/172, (i+1)*1000/172): its peak is its last sample, and the
    // spike at 500 survives in bucket 86
    for (std::size_t i = 0; i < out.size(); ++i) {
        double expected = i == 86 ? 5000.0 : static_cast<double>((i + 1) * 1000 / 172 - 1);
        EXPECT_EQ(out[i], expected) << i;
    }
}

TEST(Charts, DownsampleBucketsNeverEmptyAndIgnoreNaN) {
    std::vector<double> samples = {-1.0, NAN, 3.0};
    auto out = downsample_peaks(samples, 5);  // more buckets than samples
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0, 0.0, 0.0, 3.0}));
    EXPECT_TRUE(downsample_peaks({}, 4).empty());
}

TEST(Charts, SparklineLabel) {
    struct Case {
        std::vector<double> samples;
        const char* unit;
        const char* label;
    } cases[] = {
        {{1, 2, 3.5}, "ms", "3.50 ms"},
        {{1, 2, 3}, "", "3"},
        {{30}, "%", "30%"},
        {{0, 0}, " MB", "0 MB"},
        {{-5, NAN}, "x", "0 x"},
        {{12.5}, "\xD0\xBC\xD1\x81", "12.50 \xD0\xBC\xD1\x81"},  // a Cyrillic unit is a letter
    };
    for (const auto& c : cases) EXPECT_EQ(sparkline_label(c.samples, c.unit), c.label);
}

}  // namespace
}  // namespace tavrik
