#include "app/process/sound/sample_list.h"

#include <algorithm>

namespace tavrik {

SampleList::SampleList(std::shared_ptr<const std::vector<float>> samples, std::uint32_t rate, std::uint16_t channels)
    : samples_(std::move(samples)), rate_(std::max<std::uint32_t>(1, rate)),
      channels_(std::max<std::uint16_t>(1, channels)) {}

std::optional<float> SampleList::next_sample() {
    if (position_ >= samples_->size()) return std::nullopt;
    return (*samples_)[position_++];
}

std::optional<std::chrono::nanoseconds> SampleList::total_duration() const {
    // samples × 10^9 ÷ rate ÷ channels, without overflow for any list that fits in memory.
    const unsigned __int128 ns = static_cast<unsigned __int128>(samples_->size()) * 1'000'000'000u / rate_ / channels_;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

}  // namespace tavrik
