#pragma once
// Formulas as the rest of the program asks for them: `layout_formula` runs the engine under a
// fault guard and turns its failures into one short text; `measure_formula` keeps the sizes of
// formulas already laid out (the editor measures every formula each time it lays a line out);
// `with_math_macros` puts the macro preamble in front of a formula.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/result.h"
#include "ui/views/math/math_layout.h"
#include "ui/views/math/math_svg.h"

namespace tavrik::math {

inline constexpr std::string_view kFormulaCantBeDrawn = "This formula can't be drawn";

struct FormulaLayout {
    DisplayList list;
    double width = 0.0, height = 0.0, depth = 0.0;  // in ems of the font size
    FormulaColor color;
};

// The formula laid out in display or text style; the text to show in its place when it can't
// be (a parse error's own message, shortened and capitalised, or kFormulaCantBeDrawn).
Result<FormulaLayout> layout_formula(std::string_view text, bool display, FormulaColor color);

// What a parse error's display text shows: the part after its first ": ", trimmed, with the
// first character upper-cased; kFormulaCantBeDrawn when nothing is left.
std::string formula_failure_text(std::string_view error_display);

// True on this thread while `layout_formula` runs.
bool in_formula_layout();

// The preamble, a line feed and the formula; the formula alone without a preamble.
std::string with_math_macros(const std::optional<std::string>& preamble, std::string_view formula);

// A formula's size in ems, or why it can't be drawn.
struct FormulaSize {
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    std::shared_ptr<const std::string> error;
    bool ok() const { return !error; }
};

inline constexpr std::size_t kFormulaCacheEntries = 4096;

// Sizes by formula key; used on one thread. Emptied whole when it would grow past its limit.
struct FormulaCache {
    std::unordered_map<std::uint64_t, FormulaSize> entries;
};

std::uint64_t formula_key(std::string_view text, bool display);
FormulaSize measure_formula(FormulaCache& cache, std::string_view text, bool display);

}  // namespace tavrik::math
