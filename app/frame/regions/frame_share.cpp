#include "app/frame/regions/frame_share.h"

#include <algorithm>

namespace tavrik {

bool run_within_share(FrameShareClock::time_point until, std::size_t part, const std::function<bool(std::size_t)>& step,
                      const std::function<FrameShareClock::time_point()>& now) {
    FrameShareClock::duration longest{};
    FrameShareClock::time_point at = now();
    for (;;) {
        if (step(part)) return true;
        const FrameShareClock::time_point after = now();
        longest = std::max(longest, after - at);
        at = after;
        if (at + longest >= until) return false;
    }
}

}  // namespace tavrik
