#include "app/process/sound/synth_note.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

namespace {

std::uint32_t envelope_samples(std::uint32_t total, std::uint32_t ms) {
    const std::uint64_t samples = std::uint64_t{48000} * ms / 1000;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total / 2, samples));
}

}  // namespace

SynthNote::SynthNote(const Synth& spec)
    : spec_(spec),
      total_(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{spec.duration_ms} * 48, UINT32_MAX))),
      attack_(envelope_samples(total_, spec.attack_ms)), release_(envelope_samples(total_, spec.release_ms)) {}

std::optional<float> SynthNote::next_sample() {
    const std::uint32_t i = position_, n = total_;
    if (i >= n) return std::nullopt;
    const float r = static_cast<float>(kRate);
    const float f = spec_.start_hz + (static_cast<float>(i) / static_cast<float>(n)) * (spec_.end_hz - spec_.start_hz);
    float w = 0.0f;
    switch (spec_.wave) {
        case 0: w = std::sin(6.2831855f * phase_); break;
        case 1: w = phase_ < 0.5f ? 1.0f : -1.0f; break;
        case 2: w = 2.0f * phase_ - 1.0f; break;
        case 3: w = 1.0f - 4.0f * std::fabs(phase_ - 0.5f); break;
        default:
            noise_ ^= noise_ << 13;
            noise_ ^= noise_ >> 17;
            noise_ ^= noise_ << 5;
            w = 2.0f * (static_cast<float>(noise_) / 4294967296.0f) - 1.0f;
            break;
    }
    const float a = i >= attack_ ? 1.0f : static_cast<float>(i) / static_cast<float>(attack_);
    const float b = n - i >= release_ ? 1.0f : static_cast<float>(n - i) / static_cast<float>(release_);
    const float sample = w * std::min(a, b);
    position_ = i + 1;
    phase_ += f / r;
    phase_ -= std::trunc(phase_);
    return sample;
}

}  // namespace tavrik
