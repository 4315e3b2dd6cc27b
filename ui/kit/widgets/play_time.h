#pragma once
// Play time text of the audio player.

#include <string>

namespace tavrik {

// "m:ss" below an hour, "h:mm:ss" from an hour on; NaN and negatives read 0:00.
std::string format_play_time(double seconds);

}  // namespace tavrik
