#pragma once
// The two formula renderers the diagram registry knows: "math" draws display formulas (fence
// language "math" in any letter case) and "math-inline" inline ones (exactly "math-inline").
// They hold nothing but their flag, so any thread may use them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/result.h"
#include "ui/views/math/formula.h"

namespace tavrik::math {

inline constexpr std::string_view kMathRendererName = "math";
inline constexpr std::string_view kInlineMathRendererName = "math-inline";

struct MathRenderer {
    bool inline_formula = false;

    std::string_view name() const { return inline_formula ? kInlineMathRendererName : kMathRendererName; }
    bool accepts(std::string_view language) const;
    // The formula in its style and colour at 16 × scale pixels per em, with `scale` pixels of
    // margin on every side (a sixteenth of an em); the failure text when it can't be drawn.
    Result<RgbaPixels> render(std::string_view text, FormulaColor color, double scale) const;
    bool fits_width() const { return false; }
    std::optional<std::uint64_t> generation() const { return std::nullopt; }
};

// The display renderer, then the inline one.
std::array<MathRenderer, 2> math_renderers();

// The formula colour of an 8-bit theme colour: each channel over 255, opaque.
FormulaColor formula_color(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace tavrik::math
