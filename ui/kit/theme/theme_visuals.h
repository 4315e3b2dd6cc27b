#pragma once
// The GUI toolkit's own style made from a theme: the colours and shapes of ImGui's native
// widgets (windows, popups, frames, buttons, scroll bars, selection).

#include "ui/kit/theme/theme.h"

struct ImGuiStyle;

namespace tavrik {

// Replaces `style` with ImGui's dark or light style after the theme's dark flag, then sets the
// theme's colours and the kit's corner radii and spacing. Cannot fail.
void apply_theme_visuals(const Theme& theme, ImGuiStyle& style);

// `raised` without its alpha: unmultiplied and given alpha 255; alpha 0 keeps its channels.
Color32 opaque_fill(Color32 colour);

}  // namespace tavrik
