#pragma once

#include <optional>
#include <string>

namespace tavrik {

// What the media player does with the sound it has, for that sound's player card.
struct MediaPlaying {
    std::string path;  // the sound's vault path
    bool playing = false;
    float position = 0.0f;         // seconds
    std::optional<float> length;   // seconds, once known
    std::optional<std::string> status;  // why it failed
};

}  // namespace tavrik
