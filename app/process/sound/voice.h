#pragma once
// Every source put on the sound output is wrapped in a Voice: its volume times a master
// volume, a 6 ms fade when its stop flag is set (ending at a frame boundary), the last frame
// completed with silence, and exactly one report of its end, whether it played out, was
// stopped or was dropped unplayed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/process/sound/sound_events.h"
#include "audio/source.h"

namespace tavrik {

class RepaintWaker;

// Who hears of a voice's end: a plugin sound queues Ended on `events`; a media-player sound
// has no events and an empty plugin id. Either asks the waker to repaint.
struct VoiceIdentity {
    std::string plugin;
    std::shared_ptr<RepaintWaker> waker;
    std::uint64_t sound = 0;
    std::shared_ptr<SoundEvents> events;
};

// max(1, channels × ⌊6 × rate ÷ 1000⌋) samples.
std::uint32_t fade_length(std::uint16_t channels, std::uint32_t rate);

class Voice final : public audio::Source {
public:
    Voice(VoiceIdentity identity, std::unique_ptr<audio::Source> inner, std::shared_ptr<std::atomic<float>> master,
          std::shared_ptr<std::atomic<bool>> stop, float volume);
    ~Voice() override;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    std::optional<float> next_sample() override;
    std::uint16_t channels() const override { return inner_->channels(); }
    std::uint32_t sample_rate() const override { return inner_->sample_rate(); }
    std::optional<std::chrono::nanoseconds> total_duration() const override { return inner_->total_duration(); }
    std::optional<std::uint64_t> span_left() const override { return inner_->span_left(); }
    bool exhausted() const override { return !identity_ || inner_->exhausted(); }
    Result<void> seek(std::chrono::milliseconds) override { return cannot_seek("Voice"); }

private:
    void report_end();

    std::optional<VoiceIdentity> identity_;
    bool fading_ = false;
    std::uint32_t fade_remaining_ = 0;
    std::unique_ptr<audio::Source> inner_;
    std::shared_ptr<std::atomic<float>> master_;
    std::shared_ptr<std::atomic<bool>> stop_;
    float volume_;
    std::uint32_t fade_length_;
    std::uint16_t position_ = 0;
};

}  // namespace tavrik
