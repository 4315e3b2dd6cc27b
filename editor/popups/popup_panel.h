#pragma once
// The popup card that the editor's menus, the find bar and other small popups are framed in,
// and the general popup panel: a floating area placed by a pivot, on the foreground or right
// above a given layer, that reports presses outside it and Escape without closing itself.

#include <cstdint>
#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/paint/frame.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// The frame of every popup card: `raised` made opaque, a 1-point `border`, the level-1 card
// shadow, the margin on every side, the radius on every corner.
Frame popup_card_frame(const Theme& theme, float margin, float radius);

// Which point of the popup's own rectangle is put at the popup's position.
struct PopupPivot {
    enum class Align : std::uint8_t { Min, Center, Max };
    Align x = Align::Min;
    Align y = Align::Min;
    ImVec2 fraction() const;
    static constexpr PopupPivot right_top() { return {Align::Max, Align::Min}; }
};

struct PopupOptions {
    std::optional<float> width;
    std::optional<float> max_height;
    Id parent = 0;
    std::optional<std::uint8_t> layer_order;
    const Theme* theme = nullptr;
    Id id = 0;
    ImVec2 pos{0, 0};
    std::optional<ImRect> exclude;
    float spacing = 0.0f;
    PopupPivot pivot;
    std::uint8_t margin = 6;
    std::uint8_t radius = 10;
};

struct PopupResult {
    ImRect rect;
    bool pressed_outside = false;
    bool escape_pressed = false;
};

PopupResult popup_panel(const PopupOptions& options, const std::function<void()>& content);

// Whether a pointer press of this frame lies outside `rect` (and outside `exclude` when given).
bool pressed_outside_rect(const ImRect& rect, const std::optional<ImRect>& exclude);

// The ImGui window name of a floating area with this id.
const char* floating_area_name(Id id, char (&buffer)[32]);

}  // namespace tavrik
