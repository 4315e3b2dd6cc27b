#pragma once

#include <cstdint>

namespace tavrik {

// Every pointer shape the kit asks for. The window shows the system's own where it has one and
// a drawn one for the rest (ui/kit/window/cursors.h).
enum class CursorIcon : std::uint8_t { Default, PointingHand, Text, ZoomIn, ResizeHorizontal, ResizeVertical, Grab, Grabbing, NotAllowed,
                                      ResizeNwSe, ResizeNeSw, Crosshair, Move, Wait };

inline constexpr int cursor_icon_count = static_cast<int>(CursorIcon::Wait) + 1;

}  // namespace tavrik
