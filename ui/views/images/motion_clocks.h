#pragma once
// Clocks for things that move but are not pictures with their own frame timing (script-drawn
// icons, animated icon pictures): when a thing came into view, how long it has played while
// hovered (or briefly after it appeared, or always), and which frame of an animation to show.
// The user's motion setting applies to all of them here. UI thread; keyed by a 64-bit id.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

enum class MotionMode : std::uint8_t { Off = 0, Briefly = 1, Always = 2 };

// The process-wide mode, written by the application when it starts and when the setting changes.
void set_motion_mode(MotionMode mode);
MotionMode motion_mode();

// A moment of the GUI clock: seconds and the frame number.
struct ClockNow {
    double t = 0.0;
    std::uint64_t frame = 0;
};

struct PlayClock {
    bool playing = false;
    double played = 0.0;  // seconds
};

// The two tables; the process keeps one (`motion_tables`), tests their own.
struct MotionTables {
    struct Seen {
        double start = 0.0, last_seen = 0.0;
        std::uint64_t last_frame = 0;
    };
    struct Play {
        double played = 0.0, last_tick = 0.0, shown_since = 0.0, last_seen = 0.0;
        std::uint64_t last_frame = 0, last_played_frame = 0;
        bool playing = false;
    };
    std::mutex seen_lock;
    std::unordered_map<std::uint64_t, Seen> seen;
    std::mutex play_lock;
    std::unordered_map<std::uint64_t, Play> play;
};
MotionTables& motion_tables();

// `repaint` is asked for a repaint in the given seconds while something plays.
using MotionRepaint = std::function<void(double)>;

// Seconds since the thing came into view; infinity with motion off.
double motion_clock(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id);
PlayClock hover_play_clock(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id, bool hovered,
                           const MotionRepaint& repaint);
// The frame of an n-frame animation, `duration` seconds a run, hovered when `pointer` is within
// 4 points of `rect`.
std::size_t animation_frame_index(MotionTables& tables, MotionMode mode, ClockNow now, std::uint64_t id,
                                  const ImRect& rect, ImVec2 pointer, std::size_t n, bool loop, double duration,
                                  const MotionRepaint& repaint);

// The id of a custom icon's clock, apart from every other user's ids.
constexpr std::uint64_t icon_motion_id(std::uint32_t icon) { return (std::uint64_t{0x1c0} << 32) | icon; }

// The same on the process's tables, mode and GUI clock, pointer and repaints.
PlayClock hover_play_clock_now(std::uint64_t id, bool hovered);
std::size_t animation_frame_index_now(std::uint64_t id, const ImRect& rect, std::size_t n, bool loop, double duration);

}  // namespace tavrik
