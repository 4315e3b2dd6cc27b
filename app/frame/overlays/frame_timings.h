#pragma once
// The developer's frame-timings panel in the window's top-right corner: frames a second, the
// last frame's time and allocations, a sparkline of frame times, shapes and draw calls, the
// first spans of the last frame and who asked for repaints.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "perf/collector.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct App;

struct TimingRow {
    std::string icon;  // a built-in icon's name
    std::string text;
    std::optional<std::string> detail;
    friend bool operator==(const TimingRow&, const TimingRow&) = default;
};

struct FrameTimingsBody {
    std::vector<TimingRow> rows;   // the sparkline stands between the first and the second
    std::vector<double> durations;  // the sparkline's samples, ms
};

// Frames a second are the frame times within the second before `now`.
FrameTimingsBody frame_timings_body(const FrameRecord& last, std::span<const FramePoint> times, double now);

// Shown while developer mode and the frame-timings switch are both on and the last frame was
// recorded; asks for the next frame at once.
void frame_timings_window(const App& app, const KitContext& kit, double now);

}  // namespace tavrik
