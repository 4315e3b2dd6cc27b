#pragma once
// Work a frame does a part at a time within its share of the frame's time.

#include <chrono>
#include <cstddef>
#include <functional>

namespace tavrik {

using FrameShareClock = std::chrono::steady_clock;

// Runs `step(part)` until it reports done or the share ending at `until` is spent; true once
// done. The first part always runs; another starts only while the longest this call ran would
// still end within the share, so a part that takes most of the share, on a busy machine,
// doesn't run twice in one frame.
bool run_within_share(FrameShareClock::time_point until, std::size_t part, const std::function<bool(std::size_t)>& step,
                      const std::function<FrameShareClock::time_point()>& now = &FrameShareClock::now);

}  // namespace tavrik
