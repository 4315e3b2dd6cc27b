#pragma once
// A vertical scroll area of rows of one fixed height: the scroll range is the row count times
// the height, and only the rows in view are laid out and painted.

#include <cstddef>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"

namespace tavrik {

// Draws the visible rows of `count` at `rect`, each through row(index, its rectangle); the
// scroll position is kept under `id`.
void fixed_row_list(Id id, const ImRect& rect, std::size_t count, float row_height,
                    const std::function<void(std::size_t, const ImRect&)>& row);

// The rows [first, last) that a view of `view_height` scrolled by `scroll` shows.
struct VisibleRows {
    std::size_t first = 0;
    std::size_t last = 0;
};
VisibleRows visible_rows(std::size_t count, float row_height, float scroll, float view_height);

}  // namespace tavrik
