#include "ui/views/math/math_renderer.h"

namespace tavrik::math {

bool MathRenderer::accepts(std::string_view language) const {
    if (inline_) return language == kInlineMathRendererName;
    if (language.size() != kMathRendererName.size()) return false;
    for (std::size_t i = 0; i < language.size(); ++i) {
        char c = language[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kMathRendererName[i]) return false;
    }
    return true;
}

Result<std::string> MathRenderer::render(std::string_view text, const DiagramRequest& request) const {
    const Rgb8 ink = request.colors.math;
    const FormulaColor colour = formula_color(ink.r, ink.g, ink.b);
    Result<FormulaLayout> laid = layout_formula(text, !inline_, colour);
    if (!laid) return std::move(laid).take_error();
    const auto font = default_math_font();
    if (!font) return Error{std::string(kFormulaCantBeDrawn)};
    MathBox box{laid->width, laid->height, laid->depth, std::move(laid->list)};
    return formula_svg(**font, box, colour, kFormulaUnitsPerEm, 1.0);
}

std::array<std::shared_ptr<const MathRenderer>, 2> math_renderers() {
    return {std::make_shared<const MathRenderer>(false), std::make_shared<const MathRenderer>(true)};
}

FormulaColor formula_color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace tavrik::math
