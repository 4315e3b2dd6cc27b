#pragma once
// The two formula renderers the diagram registry knows: "math" draws display formulas (fence
// language "math" in any letter case) and "math-inline" inline ones (exactly "math-inline").
// They hold nothing but their flag, so any thread may use them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shared/result.h"
#include "ui/views/diagrams/diagram_renderer.h"
#include "ui/views/math/formula.h"

namespace tavrik::math {

inline constexpr std::string_view kMathRendererName = "math";
inline constexpr std::string_view kInlineMathRendererName = "math-inline";
// SVG user units per em; callers ask for a scale of their font size over this.
inline constexpr double kFormulaUnitsPerEm = 16.0;

class MathRenderer final : public DiagramRenderer {
public:
    explicit MathRenderer(bool inline_formula) : inline_(inline_formula) {}
    std::string name() const override { return std::string(inline_ ? kInlineMathRendererName : kMathRendererName); }
    bool accepts(std::string_view language) const override;
    // The formula in the request's math colour as SVG at 16 units per em, with one unit of
    // margin on every side; the failure text when it can't be drawn.
    Result<std::string> render(std::string_view text, const DiagramRequest& request) const override;

private:
    bool inline_;
};

// The display renderer, then the inline one.
std::array<std::shared_ptr<const MathRenderer>, 2> math_renderers();

// The formula colour of an 8-bit theme colour: each channel over 255, opaque.
FormulaColor formula_color(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace tavrik::math
