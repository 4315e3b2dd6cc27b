#pragma once
// A plugin's sound request as the application takes it: play a sound, feed a stream it plays,
// stop one of its sounds, or stop them all. Decoded from the script's request record.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/process/sound/sound_state.h"
#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik {

namespace sound_request {
struct Play {
    SoundSource kind;
    std::uint64_t sound = 0;
    float volume = 1.0f;
    bool looped = false;
};
struct Push {
    std::uint64_t sound = 0;
    std::vector<float> samples;
};
struct Stop {
    std::uint64_t sound = 0;
};
struct StopAll {};
}  // namespace sound_request

using SoundRequest = std::variant<sound_request::Play, sound_request::Push, sound_request::Stop, sound_request::StopAll>;

// The request from its command byte (0 play, 1 feed, 2 stop, 3 stop all), the sound's id, its
// volume and loop flag, and the details: for play, a map whose "source" is "named" (with
// "name"), "bytes" (with "bytes"), "samples" (with "samples", "rate", "channels"), "note" (with
// "frequency", "end_frequency", "duration_ms", "attack_ms", "release_ms", "wave") or "stream"
// (with "rate", "channels"); for feed, the list of samples.
Result<SoundRequest> decode_sound_request(std::uint8_t command, std::uint64_t sound, float volume, bool looped,
                                          const PlainData& details);
// How a plugin's log names the sound: "“{}”", "a sound file ({} KB)", "{:.2} s of its own
// samples", "a {} Hz {} note" or "a stream it feeds".
std::string describe_sound(const SoundSource& kind);

}  // namespace tavrik
