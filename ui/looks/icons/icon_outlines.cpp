#include "ui/looks/icons/icon_outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavrik {
namespace {

constexpr float outline_width = 1.4f;

struct OutlineGrid {
    ImVec2 centre;
    float unit;
    ImVec2 at(float x, float y) const { return ImVec2(centre.x + x * unit, centre.y + y * unit); }
};

OutlineGrid grid_of(const ImRect& rect) {
    const float side = std::min({rect.Max.x - rect.Min.x, rect.Max.y - rect.Min.y, 20.0f});
    return {ImVec2((rect.Min.x + rect.Max.x) / 2.0f, (rect.Min.y + rect.Max.y) / 2.0f), side / 16.0f};
}

}  // namespace

void draw_bell_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint) {
    const OutlineGrid g = grid_of(rect);
    std::array<ImVec2, 23> dome;
    dome[0] = g.at(-4.2f, 3.2f);
    for (int i = 0; i <= 20; ++i) {
        const float theta = std::numbers::pi_v<float> + std::numbers::pi_v<float> * static_cast<float>(i) / 20.0f;
        dome[static_cast<std::size_t>(i) + 1] = g.at(4.2f * std::cos(theta), -1.2f + 4.2f * std::sin(theta));
    }
    dome[22] = g.at(4.2f, 3.2f);
    canvas.path(dome, false, outline_width, tint, Color32::transparent());
    canvas.line(g.at(-5.8f, 3.2f), g.at(5.8f, 3.2f), outline_width, tint);
    std::array<ImVec2, 11> clapper;
    for (int i = 0; i <= 10; ++i) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(i) / 10.0f;
        clapper[static_cast<std::size_t>(i)] = g.at(1.7f * std::cos(theta), 3.2f + 1.7f * std::sin(theta));
    }
    canvas.path(clapper, false, outline_width, tint, Color32::transparent());
    canvas.line(g.at(0.0f, -5.4f), g.at(0.0f, -6.4f), outline_width, tint);
}

void draw_bell_off_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint) {
    draw_bell_icon(canvas, rect, tint);
    const OutlineGrid g = grid_of(rect);
    canvas.line(g.at(-6.0f, -6.0f), g.at(6.0f, 6.0f), outline_width, tint);
}

void draw_attachment_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint) {
    const OutlineGrid g = grid_of(rect);
    // Written upright, then turned by 45 degrees onto the grid with a unit 1.15 times larger.
    std::array<ImVec2, 20> clip;
    std::size_t n = 0;
    clip[n++] = ImVec2(1.2f, -2.0f);
    for (int i = 0; i <= 8; ++i) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(i) / 8.0f;
        clip[n++] = ImVec2(1.2f * std::cos(theta), 2.6f + 1.2f * std::sin(theta));
    }
    for (int i = 0; i <= 8; ++i) {
        const float theta = std::numbers::pi_v<float> + std::numbers::pi_v<float> * static_cast<float>(i) / 8.0f;
        clip[n++] = ImVec2(0.8f + 2.0f * std::cos(theta), -3.4f + 2.0f * std::sin(theta));
    }
    clip[n++] = ImVec2(2.8f, 3.2f);
    constexpr float k = 0.70710677f;
    const float unit = 1.15f * g.unit;
    for (ImVec2& p : clip) {
        const float px = p.x - 0.8f;
        const float qy = p.y + 1.1f;
        p = ImVec2(g.centre.x + (px * k - qy * k) * unit, g.centre.y + (qy * k + px * k) * unit);
    }
    canvas.path(clip, false, outline_width, tint, Color32::transparent());
}

}  // namespace tavrik
