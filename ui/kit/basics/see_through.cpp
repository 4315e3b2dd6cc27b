#include "ui/kit/basics/see_through.h"

namespace tavrik {

void set_theme_opacities(Theme& theme, float raised_factor, float hover_factor, float code_factor) {
    SeeThrough& s = theme.see_through;
    if (!s.set) {
        s.raised = theme.raised;
        s.hover = theme.hover;
        s.code_bg = theme.code_bg;
    }
    s.set = true;
    s.raised_factor = raised_factor;
    s.hover_factor = hover_factor;
    s.code_factor = code_factor;
    theme.raised = s.raised.scaled(raised_factor);
    theme.hover = s.hover.scaled(hover_factor);
    theme.code_bg = s.code_bg.scaled(code_factor);
}

}  // namespace tavrik
