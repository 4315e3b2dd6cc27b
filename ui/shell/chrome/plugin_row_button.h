#pragma once
// The plugins page's row buttons, laid out from the row's right edge leftwards.

#include <string_view>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct PluginRowState {
    bool compact = false;
    float right = 0.0f;  // moved left past each button drawn, with 8 points between
    float middle_y = 0.0f;
};

// An icon button with the hint as tooltip when compact, else the kit's button with the icon
// and the label. True when clicked.
bool plugin_row_button(PluginRowState& row, const KitContext& kit, std::string_view key, std::string_view label,
                       Icon icon, std::string_view hint);

}  // namespace tavrik
