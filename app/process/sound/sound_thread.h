#pragma once
// The "tavrik sound" thread: it opens the default output device for the mixer it is given,
// plays until the mix has been dry for a poll of 100 ms, then parks the mixer in the shared
// record and ends. The audio layer's callback fills each buffer from the mixer.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/process/sound/sound_state.h"

namespace tavrik {

// The mixer while a stream plays it: the callback holds the lock for a whole buffer.
struct StreamSlot {
    std::mutex lock;
    std::unique_ptr<audio::MixerOutput> mixer;
    std::atomic<bool> idle{false};
};

// Sums clamped to [-1, 1]; silence (and `idle`) while no voice plays or the slot is empty.
void fill_output_buffer(StreamSlot& slot, std::span<float> buffer);

// Pulls one frame: the mixer back when a voice plays, else parked (none returned).
std::unique_ptr<audio::MixerOutput> park_if_idle(std::unique_ptr<audio::MixerOutput> mixer, OutputShared& shared);

// The thread's body; its error, if any, is logged and left in last_error.
void open_sound_output(std::unique_ptr<audio::MixerOutput> mixer, std::shared_ptr<OutputShared> shared,
                      std::shared_ptr<audio::OutputDevice> device);

// Starts the thread; when it can't start, last_error says so.
void spawn_sound_thread(std::unique_ptr<audio::MixerOutput> mixer, std::shared_ptr<OutputShared> shared,
                        std::shared_ptr<audio::OutputDevice> device);

}  // namespace tavrik
