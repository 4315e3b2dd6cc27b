#pragma once
// The outline side panel: the note's headings indented by depth below the shallowest one, the
// current heading marked; a click hands back the heading's line.

#include <cstddef>
#include <optional>
#include <span>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/panels/outline_heading.h"

namespace tavrik {

// Draws the list in the current region; a click sets `result` to the clicked heading's line.
void outline_panel(const KitContext& kit, std::span<const OutlineHeading> headings,
                   std::optional<std::size_t> current, std::optional<std::size_t>& result);

}  // namespace tavrik
