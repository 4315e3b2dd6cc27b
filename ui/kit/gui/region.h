#pragma once
// Regions: a child region placed at a rectangle with its own clip (optionally scrolling,
// keyed by id), and the remembered rectangle of a named area from the frame it was last shown.

#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"

namespace tavrik {

struct RegionOptions {
    bool scroll_y = false;
    bool scroll_x = false;
    ImVec2 padding{0, 0};
};

// Runs `body` inside a child region covering `rect` (screen coordinates); returns the
// region's content size.
ImVec2 child_region(const ImRect& rect, Id id, const RegionOptions& options, const std::function<void()>& body);

void remember_area_rect(Id id, const ImRect& rect);
std::optional<ImRect> area_rect(Id id);

}  // namespace tavrik
