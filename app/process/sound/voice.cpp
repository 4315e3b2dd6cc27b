#include "app/process/sound/voice.h"

#include <algorithm>

#include "app/process/repaint_waker.h"

namespace tavrik {

std::uint32_t fade_length(std::uint16_t channels, std::uint32_t rate) {
    const std::uint64_t samples = std::uint64_t{channels} * (6ull * rate / 1000);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(samples, 1, UINT32_MAX));
}

Voice::Voice(VoiceIdentity identity, std::unique_ptr<audio::Source> inner, std::shared_ptr<std::atomic<float>> master,
             std::shared_ptr<std::atomic<bool>> stop, float volume)
    : identity_(std::move(identity)), inner_(std::move(inner)), master_(std::move(master)), stop_(std::move(stop)),
      volume_(volume), fade_length_(fade_length(inner_->channels(), inner_->sample_rate())) {}

Voice::~Voice() { report_end(); }

void Voice::report_end() {
    if (!identity_) return;
    VoiceIdentity identity = std::move(*identity_);
    identity_.reset();
    if (identity.events) {
        std::lock_guard hold(identity.events->lock);
        identity.events->list.push_back(SoundEvent{SoundEvent::Kind::Ended, std::move(identity.plugin), identity.sound, 0});
    }
    if (identity.waker) identity.waker->wake();
}

std::optional<float> Voice::next_sample() {
    if (!identity_) return std::nullopt;
    const std::uint16_t channels = std::max<std::uint16_t>(1, inner_->channels());
    float gain = 1.0f;
    if (!fading_ && stop_->load(std::memory_order_relaxed)) {
        fading_ = true;
        fade_remaining_ = fade_length_;
    }
    if (fading_) {
        if (fade_remaining_ > 0) {
            gain = static_cast<float>(fade_remaining_) / static_cast<float>(fade_length_);
            --fade_remaining_;
        } else {
            gain = 0.0f;
            if (position_ == 0) {
                report_end();
                return std::nullopt;
            }
        }
    }
    if (std::optional<float> s = inner_->next_sample()) {
        position_ = static_cast<std::uint16_t>((position_ + 1) % channels);
        return gain * *s * volume_ * master_->load(std::memory_order_relaxed);
    }
    if (position_ != 0) {
        position_ = static_cast<std::uint16_t>((position_ + 1) % channels);
        return 0.0f;
    }
    report_end();
    return std::nullopt;
}

}  // namespace tavrik
