#pragma once
// A plugin's own samples, played once in order.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/source.h"

namespace tavrik {

class SampleList final : public audio::Source {
public:
    // Rate and channels are taken as at least 1.
    SampleList(std::shared_ptr<const std::vector<float>> samples, std::uint32_t rate, std::uint16_t channels);
    std::optional<float> next_sample() override;
    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }
    std::optional<std::chrono::nanoseconds> total_duration() const override;
    std::optional<std::uint64_t> span_left() const override { return samples_->size() - position_; }
    bool exhausted() const override { return position_ >= samples_->size(); }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    std::size_t position_ = 0;
    std::uint32_t rate_;
    std::uint16_t channels_;
};

}  // namespace tavrik
