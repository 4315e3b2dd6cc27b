#pragma once
// The demo's drawn chart icon, `demo.chart`: two axes and three bars on the 16 by 16 grid of
// drawn icons, painted in the icon's tint like any script-drawn icon.

namespace tavrik {

// Registers the drawing under "demo.chart" (the built-in `list` icon while it can't show),
// after which it is found by name like any registered icon.
void register_chart_icon();

}  // namespace tavrik
