#pragma once
// The card that previews a link's target or a footnote beside the pointer: below the anchor
// point (above it near the window's bottom, and over it where neither side has room), kept 8
// points inside the window, with a soft shadow; the caller paints the preview into it and acts
// on a click.

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// The card's top-left corner for its size and the anchor point.
ImVec2 peek_card_origin(ImVec2 size, ImVec2 anchor, const ImRect& screen);

struct PeekCardFrame {
    ImRect rect;
    bool clicked = false;
};

// `paint` draws the preview with its top-left corner at the given point.
PeekCardFrame peek_card(Id editor_id, ImVec2 size, ImVec2 anchor, const Theme& theme,
                        const std::function<void(ImDrawList*, ImVec2)>& paint);

}  // namespace tavrik
