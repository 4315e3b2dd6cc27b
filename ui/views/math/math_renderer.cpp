#include "ui/views/math/math_renderer.h"

namespace tavrik::math {

bool MathRenderer::accepts(std::string_view language) const {
    if (inline_formula) return language == kInlineMathRendererName;
    if (language.size() != kMathRendererName.size()) return false;
    for (std::size_t i = 0; i < language.size(); ++i) {
        char c = language[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kMathRendererName[i]) return false;
    }
    return true;
}

Result<RgbaPixels> MathRenderer::render(std::string_view text, FormulaColor color, double scale) const {
    Result<FormulaLayout> laid = layout_formula(text, !inline_formula, color);
    if (!laid) return std::move(laid).take_error();
    const auto font = default_math_font();
    if (!font) return Error{std::string(kFormulaCantBeDrawn)};
    MathBox box{laid->width, laid->height, laid->depth, std::move(laid->list)};
    return raster_formula(**font, box, color, 16.0 * scale, scale);
}

std::array<MathRenderer, 2> math_renderers() { return {MathRenderer{false}, MathRenderer{true}}; }

FormulaColor formula_color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace tavrik::math
