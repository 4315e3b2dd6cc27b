#include "editor/layout/display_math.h"

#include <algorithm>
#include <cmath>

#include "editor/layout/layout_blocks.h"
#include "shared/text_case.h"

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

namespace {

FigureLayout diagram_figure(const LayoutContext& ctx, const DrawnBlock& block) {
    const float room = ctx.available_width;
    const float w = std::max(std::floor(room / ctx.zoom / 16.0f) * 16.0f, 16.0f);
    PictureState answer;  // still being drawn without a registry
    if (ctx.diagrams) {
        DiagramRequest request{*block.language, *block.source, derive_editor_colors(*ctx.theme), true, ctx.zoom, w};
        answer = request_diagram(*ctx.diagrams, request);
    }
    FigureLayout f;
    switch (answer.kind) {
        case PictureState::Kind::Pending:
            f.width = room;
            f.height = 120.0f;
            break;
        case PictureState::Kind::Failed:
            if (answer.error.empty()) {
                f.width = std::min(room, 380.0f);
                f.message = "Couldn't draw this diagram";
            } else {
                f.width = room;
                f.message = answer.error;
            }
            f.height = 44.0f;
            break;
        case PictureState::Kind::Ready: {
            const float s = answer.width > 0.0f ? std::min(room / answer.width, 1.0f) : 1.0f;
            f.width = answer.width * s;
            f.height = answer.height * s;
            break;
        }
    }
    if (answer.kind != PictureState::Kind::Pending)
        f.drawn_block = DrawnSource{*block.language, *block.source, w, ctx.zoom};
    f.picture = std::move(answer);
    f.top = 8.0f;
    f.left = 0.0f;
    f.drawn = 1;
    return f;
}

}  // namespace

bool is_math_block(const DrawnBlock& block) { return lower_text(*block.language) == "math"; }

const DrawnBlock* drawn_block_at(const std::vector<DrawnBlock>& blocks, std::uint64_t line) {
    auto it = std::upper_bound(blocks.begin(), blocks.end(), line,
                               [](std::uint64_t l, const DrawnBlock& b) { return l < b.first.value; });
    if (it == blocks.begin()) return nullptr;
    const DrawnBlock& b = *std::prev(it);
    return line <= b.last.value ? &b : nullptr;
}

Result<FormulaMetrics> measure_display_formula(const LayoutContext& ctx, std::string_view formula) {
    if (!ctx.formulas) return Error{std::string(formulas_not_built)};
    return ctx.formulas->measure(formula_with_macros(ctx.math_macros, formula), true);
}

std::optional<LineLayout> layout_drawn_line(const LayoutContext& ctx, const DrawnBlock& block, std::uint64_t line,
                                            float top_space) {
    std::optional<FormulaMetrics> metrics;
    if (is_math_block(block)) {
        auto measured = measure_display_formula(ctx, *block.source);
        if (!measured) return std::nullopt;
        metrics = *measured;
    }
    LineLayout out = empty_line_layout(ctx);
    if (line != block.first.value) return out;
    out.top_space = top_space;
    out.figure = metrics ? layout_math(ctx, *block.source, *metrics, 8.0f) : diagram_figure(ctx, block);
    return out;
}

std::optional<FigureLayout> formula_preview(const LayoutContext& ctx, const DrawnBlock& block, std::uint64_t line,
                                            bool render, float text_height) {
    if (!ctx.formula_preview || !is_math_block(block) || line != block.last.value) return std::nullopt;
    auto measured = measure_display_formula(ctx, *block.source);
    if (measured) {
        if (render) return std::nullopt;  // drawn on the block's first line
        return layout_math(ctx, *block.source, *measured, text_height + 8.0f);
    }
    FigureLayout f;
    f.width = std::min(ctx.available_width, 520.0f);
    f.height = 44.0f;
    f.top = text_height + 8.0f;
    f.drawn = 1;
    f.message = "Can't draw this formula: " + measured.error();
    f.picture = PictureState{PictureState::Kind::Failed, 0.0f, 0.0f, measured.error()};
    return f;
}

}  // namespace tavrik::note_layout
