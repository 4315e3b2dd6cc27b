#include "app/launch/preview/diagram_renderer.h"

namespace tavrik {

void DiagramRendererList::add(std::shared_ptr<const DiagramRenderer> renderer) {
    if (!renderer) return;
    ++generation_;
    const std::string name = renderer->name();
    for (auto& kept : renderers_) {
        if (kept->name() == name) {
            kept = std::move(renderer);
            return;
        }
    }
    renderers_.push_back(std::move(renderer));
}

std::shared_ptr<const DiagramRenderer> DiagramRendererList::for_language(std::string_view language) const {
    for (const auto& renderer : renderers_) {
        if (renderer->accepts(language)) return renderer;
    }
    return nullptr;
}

std::string svg_colour(Color colour) {
    colour.a = 255;
    return format_color(colour);
}

}  // namespace tavrik
