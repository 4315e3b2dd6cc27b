#include "ui/looks/onboarding/mark_animation.h"

namespace tavrik {

std::vector<ClippedShape> mark_animation_transform(std::span<const ClippedShape> shapes, float scale, ImVec2 offset) {
    const auto place = [&](ImVec2 p) { return ImVec2(p.x * scale + offset.x, p.y * scale + offset.y); };
    std::vector<ClippedShape> out(shapes.begin(), shapes.end());
    for (ClippedShape& shape : out) {
        shape.clip = ImRect(place(shape.clip.Min), place(shape.clip.Max));
        for (ImDrawVert& v : shape.vertices) v.pos = place(v.pos);
    }
    return out;
}

}  // namespace tavrik
