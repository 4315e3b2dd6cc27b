#pragma once
// A synthesized tone for plugins: 48,000 mono samples a second, a straight glide from the start
// to the end frequency, a linear attack and release, one of five waves (any other wave number
// sounds as noise, a xorshift generator seeded with 0x9E3779B9).

#include <cstdint>

#include "audio/source.h"

namespace tavrik {

struct Synth {
    float start_hz = 440.0f;
    float end_hz = 440.0f;
    std::uint32_t duration_ms = 0;
    std::uint32_t attack_ms = 0;
    std::uint32_t release_ms = 0;
    std::uint8_t wave = 0;  // 0 sine, 1 square, 2 saw, 3 triangle, 4 noise
};

class SynthNote final : public audio::Source {
public:
    explicit SynthNote(const Synth& spec);
    std::optional<float> next_sample() override;
    std::uint16_t channels() const override { return 1; }
    std::uint32_t sample_rate() const override { return kRate; }
    std::optional<std::chrono::nanoseconds> total_duration() const override {
        return std::chrono::milliseconds(spec_.duration_ms);
    }
    std::optional<std::uint64_t> span_left() const override { return total_ - position_; }
    bool exhausted() const override { return position_ >= total_; }
    Result<void> seek(std::chrono::milliseconds) override { return cannot_seek("Note"); }

private:
    static constexpr std::uint32_t kRate = 48000;
    Synth spec_;
    std::uint32_t position_ = 0;
    std::uint32_t total_;
    std::uint32_t attack_, release_;
    float phase_ = 0.0f;
    std::uint32_t noise_ = 0x9E3779B9u;
};

}  // namespace tavrik
