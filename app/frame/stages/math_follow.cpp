#include "app/frame/stages/math_follow.h"

#include "app/process/record/app.h"
#include "ui/views/math/math_renderer.h"

namespace tavrik {

void follow_math_renderers(App& app) {
    const bool on = app.settings.draw_math;
    if (app.applied_draw_math == on) return;
    app.applied_draw_math = on;
    if (on) {
        for (auto& renderer : math::math_renderers()) register_diagram_renderer(*app.diagrams, renderer);
    } else {
        unregister_diagram_renderer(*app.diagrams, math::kMathRendererName);
        unregister_diagram_renderer(*app.diagrams, math::kInlineMathRendererName);
    }
}

}  // namespace tavrik
