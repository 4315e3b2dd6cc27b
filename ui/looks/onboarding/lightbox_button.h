#pragma once
// The image viewer's round buttons (close, previous, next) floating over the picture.

#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/icon.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// The fill of a lightbox button: the theme's colour, brighter (× 2.5) under the pointer.
Color32 lightbox_button_fill(const Theme& theme, bool hovered);

// One round button over `rect`, keyed by "lightbox" and its name; true when clicked this frame.
bool lightbox_button(const Theme& theme, const ImRect& rect, std::string_view name, Icon icon);

}  // namespace tavrik
