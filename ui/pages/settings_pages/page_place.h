#pragma once
// Placing a widget that lays itself out at the region's cursor (the kit's text fields) into a
// given rectangle, without moving the region's own layout.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

void in_rect(const ImRect& rect, const std::function<void()>& draw);
// The kit's committing text field in the rectangle: the trimmed new text once editing ends
// with a change.
std::optional<std::string> text_field_at(const KitContext& kit, const ImRect& rect, Id id, std::string_view value,
                                         std::string_view placeholder);

}  // namespace tavrik
