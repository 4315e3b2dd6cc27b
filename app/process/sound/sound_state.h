#pragma once
// The sound output that plugin sounds and the media player share, owned by the UI thread.
// Every sound becomes a Voice on one mixer. The device is held only while something sounds:
// the first sound starts a "tavrik sound" thread that opens the default output device; about
// 100 ms after the mix runs dry the thread parks the mixer and ends, and the next sound starts
// a new thread. A thread that ends with an error leaves it in `last_error`; the next sound
// fails with it once, and the one after makes a new output.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/process/sound/fed_stream.h"
#include "app/process/sound/sound_events.h"
#include "app/process/sound/synth_note.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "shared/result.h"

namespace tavrik {

class RepaintWaker;

struct OutputShared {
    std::mutex parked_lock;
    std::unique_ptr<audio::MixerOutput> parked;  // the mix, whenever no sound thread runs
    std::mutex error_lock;
    std::optional<std::string> last_error;
};

struct SoundOutput {
    std::shared_ptr<audio::MixerInput> input;
    std::shared_ptr<OutputShared> shared;
};

struct VoiceEntry {
    std::string plugin;
    std::shared_ptr<std::atomic<bool>> stop;
    std::uint64_t sound = 0;
    std::shared_ptr<FedBuffer> feed;  // streams only
};

// What a plugin's play request plays.
struct Named {
    std::string name;
};
struct FileBytes {
    std::string bytes;
};
struct Samples {
    std::shared_ptr<const std::vector<float>> samples;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};
struct StreamSound {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};
using SoundSource = std::variant<Named, FileBytes, Samples, Synth, StreamSound>;

struct SoundState {
    std::vector<VoiceEntry> voices;  // plugin sounds whose end is not taken yet, oldest first
    std::shared_ptr<RepaintWaker> waker;
    std::shared_ptr<std::atomic<float>> plugin_volume = std::make_shared<std::atomic<float>>(1.0f);
    std::shared_ptr<std::atomic<float>> player_volume = std::make_shared<std::atomic<float>>(1.0f);
    std::shared_ptr<SoundEvents> events = std::make_shared<SoundEvents>();
    std::optional<SoundOutput> output;
    std::shared_ptr<audio::OutputDevice> device;  // the system's; tests put their own
};

SoundState make_sound_state(std::shared_ptr<RepaintWaker> waker,
                            std::shared_ptr<audio::OutputDevice> device = audio::system_output_device());

// The default device's channel count and rate: "there's no sound device on this computer"
// without one, "couldn't ask the sound device how it plays: {error}" when it won't say.
Result<audio::OutputConfig> query_output_config(audio::OutputDevice& device);

// A plugin never has more than this many sounds listed: a new one fades out its oldest.
inline constexpr std::size_t kVoicesPerPlugin = 8;

Result<void> play_sound(SoundState& state, const std::string& plugin, std::uint64_t sound, SoundSource kind, bool looped,
                        float volume);
Result<void> push_samples(SoundState& state, const std::string& plugin, std::uint64_t sound,
                          const std::vector<float>& samples);
void stop_sound(SoundState& state, const std::string& plugin, std::uint64_t sound);
void stop_plugin_sounds(SoundState& state, const std::string& plugin);
// Every queued event in order; the entries of ended sounds leave `voices`.
std::vector<SoundEvent> take_sound_events(SoundState& state);

// A media-player source: no plugin identity, the player volume, faded out by `stop`.
Result<void> play_source(SoundState& state, std::unique_ptr<audio::Source> source,
                         std::shared_ptr<std::atomic<bool>> stop);
// The error the last sound thread ended with, when an output exists.
std::optional<std::string> output_error(const SoundState& state);

}  // namespace tavrik
