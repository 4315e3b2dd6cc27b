#pragma once
// Formulas and drawn blocks as the layout asks for them: the formula renderer measures a
// formula, the diagram registry draws it (or a fenced block) as a picture, and `layout_math`
// sizes, scales and centres a display formula's figure. Without a formula renderer formulas
// stay text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/model/derived_lists.h"
#include "shared/result.h"
#include "ui/kit/theme/theme.h"

namespace tavrik::note_layout {

// A formula's size in ems: width, height above the baseline and depth below it.
struct FormulaMetrics {
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;
};

class FormulaRenderer {
public:
    virtual ~FormulaRenderer() = default;
    // A formula's metrics, or the reason it can't be laid out.
    virtual Result<FormulaMetrics> measure(std::string_view formula, bool display) = 0;
};

inline constexpr std::string_view formulas_not_built = "formulas aren't in this build";

class FormulasNotBuilt final : public FormulaRenderer {
public:
    Result<FormulaMetrics> measure(std::string_view, bool) override { return Error{std::string(formulas_not_built)}; }
};

struct DiagramRequest {
    std::string_view renderer;  // a renderer name ("math", "math-inline") or a fence language
    std::string_view source;
    EditorColors colours;
    bool block = false;
    float scale = 1.0f;
    std::optional<float> width;  // none for formulas
};

// Draws formulas and diagrams into pictures; answers at once with what it has.
class DiagramRenderers {
public:
    virtual ~DiagramRenderers() = default;
    virtual PictureState request(const DiagramRequest& request) = 0;
};

PictureState request_diagram(DiagramRenderers& registry, const DiagramRequest& request);

// The formula as the renderer gets it: the macro text, a line feed and the formula; the
// formula alone without macros.
std::string formula_with_macros(std::string_view macros, std::string_view formula);

// A display formula's figure: asked of the context's registry under "math", scaled down to the
// available width and centred.
FigureLayout layout_math(const LayoutContext& ctx, std::string_view formula, const FormulaMetrics& metrics,
                         float top);

// The drawn block holding the line, if any (blocks ordered by line).
const DrawnBlock* drawn_block_at(const std::vector<DrawnBlock>& blocks, std::uint64_t line);

// A block of the language "math" (any letter case).
bool is_math_block(const DrawnBlock& block);

// A display formula's metrics from the context's formula renderer, its macros put in front;
// the error text when it doesn't measure or there is no renderer.
Result<FormulaMetrics> measure_display_formula(const LayoutContext& ctx, std::string_view formula);

// A rendered line of a drawn block: the block's figure on its first line, nothing on the
// others. None for a formula that doesn't measure: its lines are laid out as text with their
// markers shown.
std::optional<LineLayout> layout_drawn_line(const LayoutContext& ctx, const DrawnBlock& block, std::uint64_t line,
                                            float top_space);

// Under the last line of a display formula while the preview is on: the formula while it is
// being edited, or why it can't be drawn. None when there is nothing to add.
std::optional<FigureLayout> formula_preview(const LayoutContext& ctx, const DrawnBlock& block, std::uint64_t line,
                                            bool render, float text_height);

}  // namespace tavrik::note_layout
