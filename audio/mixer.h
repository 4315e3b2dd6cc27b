#pragma once
// The mixer: sources are converted to the output's channel count and sample rate and summed.
// Its input side (shared, any thread) takes new sources; its output side (one thread at a
// time, the audio callback) yields the mix sample by sample. Sources added join at the start
// of the next frame; a source that ends leaves. Converting and mixing allocate nothing while
// fewer than kMixerVoices sources play.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "audio/source.h"

namespace tavrik::audio {

inline constexpr std::size_t kMixerVoices = 64;
// More channels than this are not played (the rest are dropped).
inline constexpr std::uint16_t kMaxChannels = 8;

// One source at the output's channel count and rate: the same samples when both match, else
// its channels mapped (mono to all, all to mono by their mean, others by index) and its frames
// linearly interpolated.
class Converted {
public:
    Converted(std::unique_ptr<Source> source, std::uint16_t channels, std::uint32_t rate);
    // The next sample of the next output frame; none once the source has ended.
    std::optional<float> next_sample();

private:
    bool read_frame(float* into);
    void start();

    std::unique_ptr<Source> source_;
    std::uint16_t out_channels_;
    std::uint32_t out_rate_;
    bool passthrough_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool b_ended_ = false;  // b_ repeats a_: the source has no frame after a_
    double t_ = 0.0;  // between frame a_ (0) and b_ (1)
    std::uint16_t at_ = 0;
    float a_[kMaxChannels] = {}, b_[kMaxChannels] = {}, out_[kMaxChannels] = {};
};

struct MixerPending {
    std::mutex lock;
    std::vector<std::unique_ptr<Source>> sources;
    std::atomic<bool> any{false};
};

class MixerInput {
public:
    MixerInput(std::shared_ptr<MixerPending> pending, std::uint16_t channels, std::uint32_t rate)
        : pending_(std::move(pending)), channels_(channels), rate_(rate) {}
    void add(std::unique_ptr<Source> source);
    std::uint16_t channels() const { return channels_; }
    std::uint32_t sample_rate() const { return rate_; }

private:
    std::shared_ptr<MixerPending> pending_;
    std::uint16_t channels_;
    std::uint32_t rate_;
};

class MixerOutput {
public:
    MixerOutput(std::shared_ptr<MixerPending> pending, std::uint16_t channels, std::uint32_t rate);
    // The sum of every current source's next sample (not clamped); takes in new sources at a
    // frame's start.
    float next_sample();
    // Whether any source played in the last sample pulled.
    bool has_voices() const { return !voices_.empty(); }
    std::uint16_t channels() const { return channels_; }
    std::uint32_t sample_rate() const { return rate_; }

private:
    std::shared_ptr<MixerPending> pending_;
    std::uint16_t channels_;
    std::uint32_t rate_;
    std::uint16_t at_ = 0;
    std::vector<Converted> voices_;
};

struct Mixer {
    std::shared_ptr<MixerInput> input;
    std::unique_ptr<MixerOutput> output;
};

// Channels and rate are taken as at least 1 (channels at most kMaxChannels).
Mixer make_mixer(std::uint16_t channels, std::uint32_t rate);

}  // namespace tavrik::audio
