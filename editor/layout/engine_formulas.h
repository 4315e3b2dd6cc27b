#pragma once
// The formula engine (ui/views/math) and the diagram registry (ui/views/diagrams) behind the
// layout's interfaces: formulas measured through the engine's size cache, formulas and fenced
// blocks drawn by the registry's render thread, and the languages it has renderers for.

#include <cstdint>

#include "editor/layout/display_math.h"
#include "editor/model/drawn_languages.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/math/formula.h"

namespace tavrik::note_layout {

class EngineFormulas final : public FormulaRenderer {
public:
    Result<FormulaMetrics> measure(std::string_view formula, bool display) override;

private:
    math::FormulaCache cache_;
};

// Pictures asked of the registry by fence language; answered at once with what it has.
class RegistryPictures final : public DiagramRenderers {
public:
    explicit RegistryPictures(DiagramRegistry& registry) : registry_(registry) {}
    PictureState request(const DiagramRequest& request) override;

private:
    DiagramRegistry& registry_;
};

}  // namespace tavrik::note_layout

namespace tavrik {

// The languages the registry's renderers draw; its change counter as the generation.
class RegistryLanguages final : public DrawnLanguages {
public:
    explicit RegistryLanguages(const DiagramRegistry& registry) : registry_(registry) {}
    bool has_renderer(std::string_view language) const override { return has_diagram_renderer(registry_, language); }
    std::uint64_t generation() const override { return registry_.change_counter; }

private:
    const DiagramRegistry& registry_;
};

// What an editor is handed: formula sizes, the registry's pictures and its languages.
struct FormulaEngine {
    explicit FormulaEngine(DiagramRegistry& registry) : pictures(registry), renderers(registry) {}
    note_layout::EngineFormulas sizes;
    note_layout::RegistryPictures pictures;
    RegistryLanguages renderers;
};

}  // namespace tavrik
