#pragma once
// Where a press on a window without a system frame goes: the title bar's empty space moves the
// window, its edges and corners resize it (through the window manager), anything else is the
// application's.

#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/cursor.h"
#include "ui/kit/window/window_chrome.h"

namespace tavrik {

// Points along an edge and across a corner that resize the window.
inline constexpr float resize_edge_width = 5.0f;
inline constexpr float resize_corner_size = 14.0f;

struct ResizeZone {
    ResizeDirection direction = ResizeDirection::North;
    CursorIcon cursor = CursorIcon::Default;
};

// The edge or corner of a window of `size` points under `point`; corners win over edges.
std::optional<ResizeZone> resize_zone_at(ImVec2 size, ImVec2 point);

// What the last frame showed: the window's size, whether it can be resized and moved (not
// maximised nor full screen), and the title bar's empty space when the pointer was over it (at
// `pointer`).
struct HitAreas {
    ImVec2 size{0, 0};
    bool resizable = true;
    bool movable = true;
    std::optional<ImRect> move_area;
    ImVec2 pointer{0, 0};
};

struct WindowHit {
    enum class Kind : std::uint8_t { Normal, Move, Resize };
    Kind kind = Kind::Normal;
    ResizeDirection direction = ResizeDirection::North;
    friend bool operator==(const WindowHit&, const WindowHit&) = default;
};

// A press at `point` (points). The title bar moves the window only when the last frame saw the
// pointer over its empty space near where the press is: a press that came with a fast move
// from a button goes to the application.
WindowHit window_hit_at(const HitAreas& areas, ImVec2 point);

// A press on the title bar's empty space: when it was made, by the window system's clock where
// it says (the X server's), else by the process's own clock as the press was read; and where.
struct BarPress {
    bool system_clock = false;
    std::uint32_t ms = 0;  // either clock wraps after 49 days
    ImVec2 at{0, 0};
};

// Whether `now` is the second press of a double-click after `last`: within `interval_ms` by
// one clock and within `max_distance` points on each axis. Presses timed by different clocks
// are not compared.
bool second_bar_press(const BarPress& last, const BarPress& now, std::uint32_t interval_ms, float max_distance);

}  // namespace tavrik
