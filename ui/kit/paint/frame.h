#pragma once
// A container frame: margins, a fill, an outline, corner radii and a drop shadow painted
// behind whatever the content lays out.

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/shapes.h"

namespace tavrik {

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
    static constexpr Margin same(float v) { return {v, v, v, v}; }
    ImVec2 sum() const { return ImVec2(left + right, top + bottom); }
    friend bool operator==(const Margin&, const Margin&) = default;
};

struct Frame {
    Margin inner_margin{};
    Margin outer_margin{};
    Color32 fill{};
    float stroke_width = 0.0f;
    Color32 stroke_color{};
    CornerRadii corner_radii{};
    Shadow shadow{};

    // Paints shadow, fill and an inside stroke for a frame whose outline is `rect`.
    void paint(ImDrawList* dl, const ImRect& rect) const;
    // Runs `content` at the cursor inside the margins and paints the frame behind it.
    // Returns the outline rectangle (without the outer margin).
    ImRect show(const std::function<void()>& content) const;

    friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace tavrik
