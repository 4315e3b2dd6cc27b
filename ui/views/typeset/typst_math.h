#pragma once
// Typst-style formulas written for the TeX layout of ui/views/math: letters, numbers, "text",
// a few symbol names, `^`, `_`, `/` (parenthesised operands unwrapped), `sqrt()`, `frac()`,
// and `&` and `\` to align and break a display formula. Anything else is refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik::typeset {

// Rows of cells, each cell a TeX formula.
using MathRows = std::vector<std::vector<std::string>>;

struct MathRefusal {
    std::string message;
    std::size_t at = 0;  // byte offset in the formula's text
};

std::variant<MathRows, MathRefusal> typst_math_to_tex(std::string_view formula);

}  // namespace tavrik::typeset
