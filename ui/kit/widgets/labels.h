#pragma once
// Small pieces that structure pages and panels: section headings, dividers, the settings card
// background, outlined tags, hints, muted lines, an icon with a title, the empty-state block,
// and the width a key chord takes.

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

struct EmptyState {
    std::optional<Color32> tint = {};
    Icon icon = {};
    const KitContext& kit;
    std::string_view title = {};
    std::optional<std::string_view> description = {};
    std::optional<std::string_view> button_label = {};
};

struct EmptyStateMeasure {
    GalleyPtr title;
    GalleyPtr description;  // null without one
    float height = 0.0f;
};

void section_title(const KitContext& kit, std::string_view text, float indent);
void inset_divider(const KitContext& kit, float inset);
void divider_line(const KitContext& kit);
void paint_panel(const KitContext& kit, const ImRect& rect);
float outline_tag(const KitContext& kit, std::string_view text, float right_x, float centre_y,
                  float height);
void hint_text(const KitContext& kit, std::string_view text, Color32 color, Icon icon);
Response muted_row(const KitContext& kit, std::string_view text);
void icon_summary(const KitContext& kit, Icon icon, std::optional<Color32> tint,
                  std::string_view title, std::optional<std::string_view> subtitle);
bool empty_state(const EmptyState& state);
bool empty_state_in(const EmptyState& state, const ImRect& rect);
EmptyStateMeasure measure_empty_state(const EmptyState& state, float width);
bool paint_empty_state(const EmptyState& state, const EmptyStateMeasure& measured, float centre_x,
                       float top);
float key_chord_width(const KitContext& kit, std::string_view chord);

// The id of the frame loop's backdrop opacities (five floats; the fifth fades settings cards).
Id backdrop_solid_id();

}  // namespace tavrik
