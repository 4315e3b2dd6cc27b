#pragma once
// The pointer shapes of the window: the system's (SDL's standard cursors) where it has the
// shape, and small drawn pictures for the zoom, grab and grabbing hands it lacks.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/kit/gui/cursor.h"

namespace tavrik {

// A drawn cursor: rows of '#' (outline), '.' (fill) and ' ' (clear), and its hot spot.
struct DrawnCursor {
    std::vector<std::string_view> rows;
    int hot_x = 0;
    int hot_y = 0;
};

struct CursorSource {
    // SDL_SystemCursor for a system shape; none when the shape is drawn.
    int system = -1;
    const DrawnCursor* drawn = nullptr;
};

CursorSource cursor_source(CursorIcon icon);

// Straight RGBA pixels of a drawn cursor, top row first (black outline, white fill).
std::vector<std::uint8_t> cursor_pixels(const DrawnCursor& cursor, int& width, int& height);

// One SDL_Cursor per CursorIcon, in its order (null where SDL could make none). The window frees them.
std::vector<void*> make_cursors();

}  // namespace tavrik
