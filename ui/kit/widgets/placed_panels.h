#pragma once
// Regions placed exactly at a rectangle with the kit's spacing and scroll style, the scroll
// panel and the centred modal window built on them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/frame.h"

namespace tavrik {

// Runs content in a region at rect, clipped to clip, with item spacing (0, gap) and the kit's
// scroll style. The parent's layout does not move.
void panel_ui(const ImRect& rect, const ImRect& clip, float gap, const std::function<void()>& content);
// A vertical scroll area keyed by id in rect narrowed by 16 on each side; hover fills may reach
// 8 into the margins.
void scroll_panel(const ImRect& rect, Id id, float gap, const std::function<void()>& content);
// The kit's modal: a backdrop, then a foreground area of `size` centred on the screen.
// Returns whether the backdrop was clicked.
bool modal_window(const KitContext& kit, std::string_view id, const Frame& frame, ImVec2 size,
                  const std::function<void()>& content);
// Runs content in a region at rect with no clip or style change.
void placed_ui(const ImRect& rect, const std::function<void()>& content);
// Two drawers side by side, each (width − gap) / 2 wide, when the width allows two columns of
// `min_width` and the gap; otherwise the left one above the right one. The layout continues
// below the taller.
void two_columns(float gap, float min_width, const std::function<void()>& left, const std::function<void()>& right);

}  // namespace tavrik
