#pragma once
// Rows that forms are built from: the setting row with its icon tile, title and description,
// and the rows that put the kit's switch, stepper and button into it; the dialog form row, the
// label/value line of cards, the alert block, the clickable chevron row and the plugin item
// header.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/buttons.h"

namespace tavrik {

struct HeaderChip {
    Icon icon = {};
    std::string label = {};
    Tone tone = Tone::Plain;
};

ImRect setting_row(const KitContext& kit, Icon icon, std::string_view title,
                   std::optional<std::string_view> description, float control_width);
bool switch_row(const KitContext& kit, Icon icon, std::string_view title,
                std::optional<std::string_view> description, bool& value);
bool toggle_switch(const KitContext& kit, const ImRect& rect, Id id, bool& value);
bool stepper_row(const KitContext& kit, Icon icon, std::string_view title,
                 std::optional<std::string_view> description, float& value, std::string_view unit,
                 float step, float min, float max);
bool stepper(const KitContext& kit, const ImRect& rect, Id id, float& value, std::string_view unit,
             float step, float min, float max);
bool button_row(const KitContext& kit, Icon icon, std::string_view title,
                std::optional<std::string_view> description, std::string_view button_label);
ImRect form_label_row(const KitContext& kit, const ImRect& area, std::string_view label, float y,
                      float control_width);
void fact_row(const KitContext& kit, Icon icon, std::string_view label, std::string_view value);
void alert_block(const KitContext& kit, std::string_view text, Color32 color);
ImRect item_header(const KitContext& kit, Icon icon, std::string_view text,
                   std::span<const HeaderChip> chips, float trailing_width);

}  // namespace tavrik
