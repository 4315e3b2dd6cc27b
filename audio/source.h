#pragma once
// A source of sound: 32-bit float samples, interleaved by channel (a frame is one sample per
// channel), pulled one at a time by the mixer on the audio layer's thread. A source allocates
// nothing while it yields samples.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/result.h"

namespace tavrik::audio {

class Source {
public:
    virtual ~Source() = default;
    // The next sample, or none at the end.
    virtual std::optional<float> next_sample() = 0;
    virtual std::uint16_t channels() const = 0;
    virtual std::uint32_t sample_rate() const = 0;
    virtual std::optional<std::chrono::nanoseconds> total_duration() const { return std::nullopt; }
    // Samples left before the channel count or rate may change; none when unknown.
    virtual std::optional<std::uint64_t> span_left() const { return std::nullopt; }
    virtual bool exhausted() const { return false; }
    // Moves to `position` from the start; sources that can't say so.
    virtual Result<void> seek(std::chrono::milliseconds position);

protected:
    // "{type} can't seek".
    static Error cannot_seek(std::string_view type);
};

}  // namespace tavrik::audio
