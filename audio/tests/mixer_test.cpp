// The mixer's sum, its channel and rate conversion, and when new sources join.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrik::audio {
namespace {

class Listed final : public Source {
public:
    Listed(std::vector<float> samples, std::uint16_t channels, std::uint32_t rate)
        : samples_(std::move(samples)), channels_(channels), rate_(rate) {}
    std::optional<float> next_sample() override {
        if (at_ >= samples_.size()) return std::nullopt;
        return samples_[at_++];
    }
    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }

private:
    std::vector<float> samples_;
    std::size_t at_ = 0;
    std::uint16_t channels_;
    std::uint32_t rate_;
};

std::vector<float> pull(MixerOutput& out, std::size_t n) {
    std::vector<float> got;
    for (std::size_t i = 0; i < n; ++i) got.push_back(out.next_sample());
    return got;
}

TEST(Mixer, ConvertsChannelsAndRates) {
    struct Case {
        const char* name;
        std::vector<float> in;
        std::uint16_t in_channels;
        std::uint32_t in_rate;
        std::uint16_t out_channels;
        std::uint32_t out_rate;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"the same format passes through", {0.1f, 0.2f, 0.3f, 0.4f}, 2, 48000, 2, 48000, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"mono goes to both sides", {0.5f, -0.25f}, 1, 48000, 2, 48000, {0.5f, 0.5f, -0.25f, -0.25f}},
        {"stereo to mono is the mean", {0.5f, 0.25f, -1.0f, 0.0f}, 2, 48000, 1, 48000, {0.375f, -0.5f}},
        {"half the rate is interpolated", {0.0f, 1.0f, 0.0f}, 1, 24000, 1, 48000, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {"twice the rate takes every other frame", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}, 1, 96000, 1, 48000,
         {0.0f, 0.2f, 0.4f}},
    };
    for (const Case& c : cases) {
        Mixer m = make_mixer(c.out_channels, c.out_rate);
        m.input->add(std::make_unique<Listed>(c.in, c.in_channels, c.in_rate));
        std::vector<float> got = pull(*m.output, c.want.size());
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.name << " at " << i;
        EXPECT_TRUE(m.output->has_voices()) << c.name;
        (void)m.output->next_sample();
        for (std::uint16_t i = 0; i < c.out_channels; ++i) (void)m.output->next_sample();
        EXPECT_FALSE(m.output->has_voices()) << c.name << ": an ended source leaves";
    }
}

TEST(Mixer, SumsAndTakesNewSourcesAtAFramesStart) {
    Mixer m = make_mixer(2, 48000);
    m.input->add(std::make_unique<Listed>(std::vector<float>(8, 0.25f), 2, 48000));
    EXPECT_FLOAT_EQ(m.output->next_sample(), 0.25f);
    m.input->add(std::make_unique<Listed>(std::vector<float>(8, 0.5f), 2, 48000));
    EXPECT_FLOAT_EQ(m.output->next_sample(), 0.25f) << "mid-frame: the new source waits";
    EXPECT_FLOAT_EQ(m.output->next_sample(), 0.75f);
    EXPECT_FLOAT_EQ(m.output->next_sample(), 0.75f);
    EXPECT_EQ(m.output->channels(), 2);
    Mixer silent = make_mixer(0, 0);
    EXPECT_EQ(silent.output->channels(), 1);
    EXPECT_EQ(silent.output->sample_rate(), 1u);
    EXPECT_FLOAT_EQ(silent.output->next_sample(), 0.0f);
    EXPECT_FALSE(silent.output->has_voices());
}

}  // namespace
}  // namespace tavrik::audio
