#pragma once
// A card in a window of its own, in front of everything else: as wide as asked and as tall as
// its content. The content is laid out first; the card's look is then painted behind it, once
// the card's rectangle is known, and the whole fades by the given opacity.

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct FloatingCard {
    const char* name;  // the window's name ("##...")
    ImVec2 top_left;
    float width = 0.0f;
    ImVec2 padding;
    float line_gap = 0.0f;  // between the content's items
    ImGuiWindowFlags flags = 0;  // besides the undecorated, unmoving, unsaved and see-through ones
    float opacity = 1.0f;
};

// Gives the content's rectangle: from its top left to its width and the bottom of the content.
// `behind` paints into the window's draw list, behind the content, unclipped.
ImRect floating_card(const FloatingCard& card, const std::function<void()>& content,
                     const std::function<void(ImDrawList*, const ImRect& content)>& behind);

}  // namespace tavrik
