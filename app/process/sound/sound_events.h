#pragma once
// What the audio side tells the UI thread about plugin sounds: a sound ended, or a stream
// wants samples. Voices append under the lock; the UI thread takes the whole list.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavrik {

struct SoundEvent {
    enum class Kind : std::uint8_t { Ended, Wants };
    Kind kind = Kind::Ended;
    std::string plugin;
    std::uint64_t sound = 0;
    std::uint32_t buffered_ms = 0;  // Wants only
    friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

struct SoundEvents {
    std::mutex lock;
    std::vector<SoundEvent> list;
};

}  // namespace tavrik
