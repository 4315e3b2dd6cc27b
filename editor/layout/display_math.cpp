#include "editor/layout/display_math.h"

#include <algorithm>
#include <cmath>

namespace tavrik::note_layout {

PictureState request_diagram(DiagramRenderers& registry, const DiagramRequest& request) {
    return registry.request(request);
}

std::string formula_with_macros(std::string_view macros, std::string_view formula) {
    if (macros.empty()) return std::string(formula);
    std::string out(macros);
    out += '\n';
    out += formula;
    return out;
}

FigureLayout layout_math(const LayoutContext& ctx, std::string_view formula, const FormulaMetrics& metrics,
                         float top) {
    const float e = 16.0f * 1.15f * ctx.zoom;
    const float m = e / 16.0f;
    FigureLayout f;
    f.picture = PictureState{};  // nothing yet
    if (ctx.diagrams) {
        const std::string source = formula_with_macros(ctx.math_macros, formula);
        DiagramRequest request{"math", source, derive_editor_colors(*ctx.theme), false, m, std::nullopt};
        PictureState answer = request_diagram(*ctx.diagrams, request);
        if (answer.kind == PictureState::Kind::Ready) f.picture = std::move(answer);
    }
    const float natural_w = metrics.width * e + 2.0f * m;
    const float natural_h = (metrics.height + metrics.depth) * e + 2.0f * m;
    float s = ctx.available_width / natural_w;
    if (!std::isfinite(s)) s = 1.0f;
    s = std::min(s, 1.0f);
    f.width = natural_w * s;
    f.height = natural_h * s;
    f.left = std::max((ctx.available_width - natural_w * s) * 0.5f, 0.0f);
    f.top = top;
    f.drawn = 1;
    return f;
}

}  // namespace tavrik::note_layout
