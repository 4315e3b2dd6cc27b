#include <gtest/gtest.h>

#include <string>

#include "script/api/sound_module.h"

namespace tavrik::script::api {
namespace {

TEST(SoundWav, TwoSamplesMakeTheCanonicalFortyEightBytes) {
    const std::string wav = write_wav({1.0f, -1.0f}, 8000, 1);
    const std::string expected("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x04\0\0\0"
                               "\xff\x7f\x01\x80",
                               48);
    EXPECT_EQ(wav, expected);
}

TEST(SoundWav, SamplesAreKeptWithinRangeAndCutTowardZero) {
    const std::string wav = write_wav({0.5f, 2.0f, -3.0f, -0.5f}, 48000, 2);
    ASSERT_EQ(wav.size(), 44u + 8u);
    auto sample = [&](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(wav[44 + 2 * i]) |
                                         (static_cast<unsigned char>(wav[45 + 2 * i]) << 8));
    };
    EXPECT_EQ(sample(0), 16383);
    EXPECT_EQ(sample(1), 32767);
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), -16383);
    EXPECT_EQ(static_cast<unsigned char>(wav[22]), 2);   // channels
    EXPECT_EQ(static_cast<unsigned char>(wav[32]), 4);   // bytes a frame
}

TEST(SoundWav, RatesAndChannels) {
    EXPECT_TRUE(check_rate_and_channels(8000, 1));
    EXPECT_TRUE(check_rate_and_channels(192000, 2));
    EXPECT_EQ(check_rate_and_channels(7999, 1).error(), "a sound's rate is from 8000 to 192000 a second");
    EXPECT_EQ(check_rate_and_channels(192001, 1).error(), "a sound's rate is from 8000 to 192000 a second");
    EXPECT_EQ(check_rate_and_channels(-8000, 1).error(), "a sound's rate is from 8000 to 192000 a second");
    EXPECT_EQ(check_rate_and_channels(8000, 0).error(), "a sound has 1 channel or 2");
    EXPECT_EQ(check_rate_and_channels(8000, -1).error(), "a sound has 1 channel or 2");
}

}  // namespace
}  // namespace tavrik::script::api
