#pragma once
// Where a note keeps its waypoint: the lines from "%% Begin Waypoint %%" to
// "%% End Waypoint %%", or a single "%% Waypoint %%" line asking for one; code fences hide them.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrik {

inline constexpr std::string_view waypoint_begin_line = "%% Begin Waypoint %%";
inline constexpr std::string_view waypoint_end_line = "%% End Waypoint %%";

struct WaypointRange {
    std::size_t start = 0;
    std::size_t end = 0;  // the last line's end, its line break excluded

    friend bool operator==(const WaypointRange&, const WaypointRange&) = default;
};

std::optional<WaypointRange> find_waypoint(std::string_view text);

}  // namespace tavrik
