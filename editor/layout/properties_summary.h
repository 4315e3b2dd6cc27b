#pragma once
// The front matter shown as one short line of keys and values, cut with "…" at the column's
// width. Every source column maps to the start of the summary.

#include <cstddef>
#include <vector>

#include "core/markdown/properties.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"

namespace tavrik::note_layout {

LineLayout layout_properties_summary(const LayoutContext& ctx,
                                     const std::vector<Property>& properties,
                                     std::size_t source_chars);

}  // namespace tavrik::note_layout
