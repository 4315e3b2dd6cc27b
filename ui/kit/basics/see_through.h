#pragma once

#include "ui/kit/theme/theme.h"

namespace tavrik {

// Makes `raised`, `hover` and `code_bg` see-through by scaling their solid colours; calling
// again with other factors starts from the solid colours, never compounding.
void set_theme_opacities(Theme& theme, float raised_factor, float hover_factor, float code_factor);

}  // namespace tavrik
