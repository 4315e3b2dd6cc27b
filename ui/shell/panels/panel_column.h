#pragma once
// The column a side panel draws its list in: the region's available width less 12 points, at
// least 40, so that rows keep clear of the scroll bar.

#include <functional>

namespace tavrik {

// Runs content with the region's available width narrowed to the panel column.
void in_panel_column(const std::function<void()>& content);
// The width that column has in the current region.
float panel_column_width();
// Empty vertical space in the current region.
void panel_space(float height);

}  // namespace tavrik
