#pragma once
// A stream a plugin keeps feeding. The UI thread pushes samples into the shared FedBuffer;
// the stream moves them over in chunks of up to 1024 (one lock a chunk), asks once for more
// (Wants) whenever less than 250 ms is buffered, plays silence while starved and ends after
// ten seconds of it.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "app/process/sound/sound_events.h"
#include "audio/source.h"

namespace tavrik {

class RepaintWaker;

struct FedBuffer {
    std::mutex lock;
    std::deque<float> queue;
    std::uint32_t rate = 1;
    std::uint16_t channels = 1;
    std::atomic<bool> asked{false};
};

// 10 × rate × channels, in 64 bits: the most a stream holds, and how long it may starve.
std::uint64_t ten_seconds_of(std::uint32_t rate, std::uint16_t channels);

class FedStream final : public audio::Source {
public:
    FedStream(std::string plugin, std::uint64_t sound, std::shared_ptr<FedBuffer> buffer,
              std::shared_ptr<SoundEvents> events, std::shared_ptr<RepaintWaker> waker);
    std::optional<float> next_sample() override;
    std::uint16_t channels() const override { return channels_; }
    std::uint32_t sample_rate() const override { return rate_; }
    Result<void> seek(std::chrono::milliseconds) override { return cannot_seek("Fed"); }

private:
    static constexpr std::size_t kChunk = 1024;
    float local_[kChunk] = {};
    std::size_t local_at_ = 0, local_end_ = 0;
    std::string plugin_;
    std::shared_ptr<FedBuffer> buffer_;
    std::shared_ptr<SoundEvents> events_;
    std::shared_ptr<RepaintWaker> waker_;
    std::uint64_t starved_ = 0;
    std::uint64_t sound_;
    std::uint16_t channels_;
    std::uint32_t rate_;
};

}  // namespace tavrik
