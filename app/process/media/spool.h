#pragma once
// The media player's playback source on the sound output: it pulls the decoded file sample by
// sample, takes a requested seek at a frame's start, publishes the position every 1024
// samples, and when dropped before the end parks the decoder back in the shared record (so a
// pause can resume), marking the stop as an interruption unless it was asked for.

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/process/media/player_shared.h"
#include "audio/source.h"

namespace tavrik {

class Spool final : public audio::Source {
public:
    Spool(std::shared_ptr<PlayerShared> shared, std::shared_ptr<std::atomic<bool>> stop,
          std::unique_ptr<audio::Source> decoded);
    ~Spool() override;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    std::optional<float> next_sample() override;
    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }
    std::optional<std::chrono::nanoseconds> total_duration() const override;
    bool exhausted() const override { return !decoded_; }
    Result<void> seek(std::chrono::milliseconds) override { return cannot_seek("Spool"); }

private:
    void take_format();
    std::uint64_t position_now() const;

    std::shared_ptr<PlayerShared> shared_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::unique_ptr<audio::Source> decoded_;
    std::uint64_t base_ms_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t per_second_ = 1;
    std::uint32_t rate_ = 48000;
    std::uint16_t channels_ = 2;
    std::uint16_t at_ = 0;
};

}  // namespace tavrik
