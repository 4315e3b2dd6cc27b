#include "editor/layout/engine_formulas.h"

namespace tavrik::note_layout {

Result<FormulaMetrics> EngineFormulas::measure(std::string_view formula, bool display) {
    const math::FormulaSize size = math::measure_formula(cache_, formula, display);
    if (!size.ok()) return Error{*size.error};
    return FormulaMetrics{size.width, size.height, size.depth};
}

PictureState RegistryPictures::request(const DiagramRequest& request) {
    const DiagramState state =
        request_diagram(registry_, request.renderer, request.source, request.colours, request.block ? 1u : 0u,
                        request.scale, request.width.value_or(0.0f));
    switch (state.kind) {
        case DiagramState::Kind::Pending: return {};
        case DiagramState::Kind::Failed:
            return {PictureState::Kind::Failed, 0.0f, 0.0f, state.message ? *state.message : std::string()};
        case DiagramState::Kind::Ready: break;
    }
    PictureState ready{PictureState::Kind::Ready, state.width, state.height, ""};
    ready.texture = state.texture;
    return ready;
}

}  // namespace tavrik::note_layout
