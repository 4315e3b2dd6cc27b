#pragma once

#include <cstdint>

namespace tavrik {

enum class CursorIcon : std::uint8_t { Default, PointingHand, Text, ZoomIn, ResizeHorizontal, ResizeVertical, Grab, Grabbing, NotAllowed,
                                      ResizeNwSe, ResizeNeSw };

}  // namespace tavrik
