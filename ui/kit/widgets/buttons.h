#pragma once
// The kit's clickable controls: text buttons in five tones, pills, link buttons, icon toggles,
// the favourite star, check boxes, segmented controls and the slider; and two painters drawn
// beside them, the tone chip and the dialog heading. Callers place them at rectangles.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

enum class Tone : std::uint8_t { Plain = 0, Soft = 1, Primary = 2, Danger = 3, Tag = 4 };

struct Segment {
    Icon icon = {};
    std::string label = {};
};

Response kit_button(const KitContext& kit, const ImRect& rect, Id id, Icon icon,
                    std::string_view label, Tone tone);
bool dialog_action_button(const KitContext& kit, const ImRect& content, Id id, Icon icon,
                          std::string_view label);
Response text_link_button(const KitContext& kit, Id id, std::string_view label, float left,
                          float centre_y);
Response tool_button(const KitContext& kit, const ImRect& rect, Id id, Icon icon, bool on);
Response round_icon_button(const KitContext& kit, Id id, Icon icon, bool on, ImVec2 centre);
bool dialog_close(const KitContext& kit, const ImRect& content, Id id);
Response star_toggle(const KitContext& kit, const ImRect& rect, Id id, bool on);
bool tick_box(const KitContext& kit, const ImRect& rect, Id id, bool& value);
void paint_checkbox(ImDrawList* painter, const Theme& theme, const ImRect& box, Color32 border,
                    float amount);
std::optional<std::size_t> segment_button(const KitContext& kit, const ImRect& rect, Id id,
                                       std::span<const Segment> segments, std::size_t selected);
std::optional<std::size_t> segmented_choice(const KitContext& kit, const ImRect& rect, Id id,
                                            std::span<const std::string> labels,
                                            std::size_t selected);
bool slider(const KitContext& kit, const ImRect& rect, Id id, float& value, float min, float max,
            float step);

ImRect chip_button(const KitContext& kit, float left, float centre_y, std::string_view label,
                 Icon icon, Tone tone);
void dialog_heading(const KitContext& kit, std::string_view title,
                    std::optional<std::string_view> subtitle, float x, float y, float wrap);

// Colours of a tone: fill at rest and hovered, label colour at rest and hovered, label weight.
struct ToneLook {
    Color32 fill = {};
    Color32 fill_hovered = {};
    Color32 label = {};
    Color32 label_hovered = {};
    float weight = 500.0f;
};
ToneLook tone_look(const Theme& theme, Tone tone);

}  // namespace tavrik
