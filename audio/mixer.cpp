#include "audio/mixer.h"

#include <algorithm>

namespace tavrik::audio {

Converted::Converted(std::unique_ptr<Source> source, std::uint16_t channels, std::uint32_t rate)
    : source_(std::move(source)), out_channels_(channels), out_rate_(rate) {}

bool Converted::read_frame(float* into) {
    const std::uint16_t in = std::max<std::uint16_t>(1, source_->channels());
    float frame[kMaxChannels] = {};
    std::optional<float> first = source_->next_sample();
    if (!first) return false;
    frame[0] = *first;
    for (std::uint16_t c = 1; c < in; ++c) {
        const float s = source_->next_sample().value_or(0.0f);
        if (c < kMaxChannels) frame[c] = s;
    }
    const std::uint16_t kept = std::min(in, kMaxChannels);
    if (out_channels_ == 1 && kept > 1) {
        float sum = 0.0f;
        for (std::uint16_t c = 0; c < kept; ++c) sum += frame[c];
        into[0] = sum / static_cast<float>(kept);
        return true;
    }
    for (std::uint16_t c = 0; c < out_channels_; ++c) into[c] = frame[kept == 1 ? 0 : c % kept];
    return true;
}

void Converted::start() {
    started_ = true;
    passthrough_ = source_->channels() == out_channels_ && source_->sample_rate() == out_rate_;
    if (passthrough_) return;
    ended_ = !read_frame(a_);
    if (!ended_ && !read_frame(b_)) std::copy(a_, a_ + kMaxChannels, b_), b_ended_ = true;
}

std::optional<float> Converted::next_sample() {
    if (!started_) start();
    if (passthrough_) return source_->next_sample();
    if (ended_) return std::nullopt;
    if (at_ == 0) {
        const float t = static_cast<float>(t_);
        for (std::uint16_t c = 0; c < out_channels_; ++c) out_[c] = a_[c] + (b_[c] - a_[c]) * t;
    }
    const float sample = out_[at_];
    if (++at_ == out_channels_) {
        at_ = 0;
        t_ += static_cast<double>(std::max<std::uint32_t>(1, source_->sample_rate())) / out_rate_;
        while (t_ >= 1.0) {
            t_ -= 1.0;
            if (b_ended_) {
                ended_ = true;
                break;
            }
            std::copy(b_, b_ + kMaxChannels, a_);
            if (!read_frame(b_)) b_ended_ = true;
        }
    }
    return sample;
}

void MixerInput::add(std::unique_ptr<Source> source) {
    std::lock_guard hold(pending_->lock);
    pending_->sources.push_back(std::move(source));
    pending_->any.store(true);
}

MixerOutput::MixerOutput(std::shared_ptr<MixerPending> pending, std::uint16_t channels, std::uint32_t rate)
    : pending_(std::move(pending)), channels_(channels), rate_(rate) {
    voices_.reserve(kMixerVoices);
}

float MixerOutput::next_sample() {
    if (at_ == 0 && pending_->any.load()) {
        std::lock_guard hold(pending_->lock);
        for (std::unique_ptr<Source>& source : pending_->sources)
            voices_.emplace_back(std::move(source), channels_, rate_);
        pending_->sources.clear();
        pending_->any.store(false);
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < voices_.size();) {
        if (std::optional<float> s = voices_[i].next_sample()) {
            sum += *s;
            ++i;
        } else {
            std::swap(voices_[i], voices_.back());
            voices_.pop_back();
        }
    }
    at_ = static_cast<std::uint16_t>((at_ + 1) % channels_);
    return sum;
}

Mixer make_mixer(std::uint16_t channels, std::uint32_t rate) {
    channels = std::clamp<std::uint16_t>(channels, 1, kMaxChannels);
    rate = std::max<std::uint32_t>(1, rate);
    auto pending = std::make_shared<MixerPending>();
    pending->sources.reserve(kMixerVoices);
    return Mixer{std::make_shared<MixerInput>(pending, channels, rate),
                 std::make_unique<MixerOutput>(pending, channels, rate)};
}

}  // namespace tavrik::audio
