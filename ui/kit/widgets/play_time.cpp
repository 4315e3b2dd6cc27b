#include "ui/kit/widgets/play_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace tavrik {

std::string format_play_time(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
    const auto s = static_cast<std::uint64_t>(std::min(std::trunc(seconds), 1.0e15));
    const std::uint64_t h = s / 3600, m = (s / 60) % 60, r = s % 60;
    if (s < 3600) return fmt::format("{}:{:02}", m, r);
    return fmt::format("{}:{:02}:{:02}", h, m, r);
}

}  // namespace tavrik
