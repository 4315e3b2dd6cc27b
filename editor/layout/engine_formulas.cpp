#include "editor/layout/engine_formulas.h"

#include <array>

#include "shared/sip_hash.h"
#include "ui/views/math/math_renderer.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik::note_layout {

Result<FormulaMetrics> EngineFormulas::measure(std::string_view formula, bool display) {
    const math::FormulaSize size = math::measure_formula(cache_, formula, display);
    if (!size.ok()) return Error{*size.error};
    return FormulaMetrics{size.width, size.height, size.depth};
}

PictureState MathPictures::request(const DiagramRequest& request) {
    const std::array<math::MathRenderer, 2> renderers = math::math_renderers();
    const math::MathRenderer* renderer = nullptr;
    for (const math::MathRenderer& r : renderers)
        if (r.name() == request.renderer) renderer = &r;
    if (!renderer) {
        if (others_) return others_->request(request);
        return {PictureState::Kind::Failed, 0.0f, 0.0f, std::string(diagrams_not_built)};
    }
    SipHasher13 h;
    h.bytes(request.renderer);
    h.u8(0xFF);
    h.bytes(request.source);
    h.u8(0xFF);
    h.u8(request.colours.math.r);
    h.u8(request.colours.math.g);
    h.u8(request.colours.math.b);
    h.f32(request.scale);
    const std::uint64_t key = h.finish();
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;

    PictureState answer;
    const math::FormulaColor colour =
        math::formula_color(request.colours.math.r, request.colours.math.g, request.colours.math.b);
    Result<RgbaPixels> pixels = renderer->render(request.source, colour, request.scale);
    if (!pixels) {
        answer = {PictureState::Kind::Failed, 0.0f, 0.0f, pixels.error()};
    } else {
        answer = {PictureState::Kind::Ready, static_cast<float>(pixels->width), static_cast<float>(pixels->height), ""};
        // Headless there is no texture maker: the picture keeps its size and shows nothing.
        answer.texture = make_icon_texture("formula", *pixels);
    }
    if (kept_.size() >= kKeptPictures) kept_.clear();
    kept_.emplace(key, answer);
    return answer;
}

}  // namespace tavrik::note_layout

namespace tavrik {

bool MathRenderersOnly::has_renderer(std::string_view language) const {
    for (const math::MathRenderer& r : math::math_renderers())
        if (r.accepts(language)) return true;
    return false;
}

}  // namespace tavrik
