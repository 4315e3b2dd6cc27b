#pragma once
// The computer's default sound output. A stream plays 32-bit float samples at the channel
// count and rate it was opened with; the audio layer calls `fill` on its own thread for every
// buffer. The SDL implementation honours SDL_AUDIODRIVER (tests use its disk driver).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "shared/result.h"

namespace tavrik::audio {

inline constexpr const char* kNoSoundDevice = "there's no sound device on this computer";

struct OutputConfig {
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 48000;
};

using FillBuffer = std::function<void(std::span<float> buffer)>;

class OutputStream {
public:
    virtual ~OutputStream() = default;  // stops and closes the stream
    virtual Result<void> play() = 0;
};

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // kNoSoundDevice when there is none.
    virtual Result<void> has_default_device() = 0;
    // The default device's own channel count and rate.
    virtual Result<OutputConfig> default_config() = 0;
    virtual Result<std::unique_ptr<OutputStream>> open(OutputConfig config, FillBuffer fill) = 0;
};

// The system's sound output through SDL2.
std::shared_ptr<OutputDevice> system_output_device();

}  // namespace tavrik::audio
