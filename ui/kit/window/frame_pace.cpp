#include "ui/kit/window/frame_pace.h"

#include <algorithm>

namespace tavrik {

double display_frame_seconds(int refresh_hz) {
    // A rate past any real display's is a driver's stand-in for "unknown".
    if (refresh_hz <= 0 || refresh_hz > 1000) return 1.0 / 60.0;
    return 1.0 / refresh_hz;
}

double paced_repaint(const FramePace& pace, double wanted) { return std::max(wanted, pace.last_start + pace.frame_seconds); }

}  // namespace tavrik
