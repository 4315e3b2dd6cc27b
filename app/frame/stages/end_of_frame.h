#pragma once
// The end of every frame: the frame's timing record is closed, and its duration feeds three
// reports under "tavrik::perf": a window that was stuck for ten seconds or more, how long
// starting took (on the first frame), and a slow frame while developer mode is on (at most
// one a second). The memory report ten seconds after the first frame goes to standard error.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "perf/collector.h"

namespace tavrik {

struct App;

inline constexpr double kStuckFrameMs = 10'000.0;
inline constexpr double kSlowStartMs = 1'500.0;
inline constexpr double kSlowFrameMs = 50.0;
inline constexpr double kSlowFrameReportGap = 1.0;

// "512 B", "2 KB", "2.0 MB".
std::string format_heap_size(std::uint64_t bytes);
// Slowest step first (equal times keep their order), each "{name} {ms:.0} ms", joined by ", ".
std::string startup_steps_text(std::vector<StartupStep> steps);
std::optional<std::string> stuck_message(double ms);
struct StartReport {
    bool slow = false;  // WARN "Slow to start: …", else INFO "Started: …"
    std::string text;
};
StartReport start_report(std::optional<double> launch_ms, const std::string& steps);
// A frame over 50 ms is reported while developer mode is on, at most once a second.
bool slow_frame_due(double ms, bool dev_mode, double now, double last_report);
// The slow-frame line of a frame record: its first four spans.
std::string slow_frame_message(const FrameRecord& frame);

// `cpu_seconds`: what the window layer measured of the previous frame, if anything.
void end_frame_stage(App& app, const FrameStart& started, std::optional<double> cpu_seconds, double now);

// Sleeps ten seconds, then writes the live and most heap sizes to standard error.
void memory_report_job();

}  // namespace tavrik
