#pragma once
// The formula engine (ui/views/math) behind the layout's formula interfaces: formulas measured
// through its size cache, "math" and "math-inline" drawn into textures, and the registry that
// tells the parse those two languages have renderers.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "editor/layout/display_math.h"
#include "editor/model/diagram_registry.h"
#include "ui/views/math/formula.h"

namespace tavrik::note_layout {

class EngineFormulas final : public FormulaRenderer {
public:
    Result<FormulaMetrics> measure(std::string_view formula, bool display) override;

private:
    math::FormulaCache cache_;
};

// Pictures of formulas, drawn when first asked for and kept by request; other renderer names
// go to `others`. Used on the UI thread.
class MathPictures final : public DiagramRenderers {
public:
    explicit MathPictures(DiagramRenderers* others = nullptr) : others_(others) {}
    PictureState request(const DiagramRequest& request) override;
    std::size_t kept() const { return kept_.size(); }

    static constexpr std::size_t kKeptPictures = 512;

private:
    DiagramRenderers* others_;
    std::unordered_map<std::uint64_t, PictureState> kept_;
};

}  // namespace tavrik::note_layout

namespace tavrik {

// The registry with the two formula renderers: display math blocks and "math" fences (any
// letter case) are drawn, and "math-inline" fences.
class MathRenderersOnly final : public DiagramRegistry {
public:
    bool has_renderer(std::string_view language) const override;
    std::uint64_t generation() const override { return 1; }
};

// What an editor is handed while formulas are drawn: the three above, kept together.
struct FormulaEngine {
    note_layout::EngineFormulas sizes;
    note_layout::MathPictures pictures;
    MathRenderersOnly renderers;
};

}  // namespace tavrik
