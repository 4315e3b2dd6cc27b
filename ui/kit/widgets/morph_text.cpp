#include "ui/kit/widgets/morph_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/kit/paint/layers.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

std::uint8_t rounded(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Color32 morph_times(Color32 c, float f) { return {rounded(c.r * f), rounded(c.g * f), rounded(c.b * f), rounded(c.a * f)}; }

Color32 morph_blend(Color32 a, Color32 b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) { return rounded(x + (y - x) * t); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Every channel divided by alpha as a fraction, alpha full; alpha 0 keeps its channels.
Color32 fully_opaque(Color32 c) {
    if (c.a == 0) return {c.r, c.g, c.b, 255};
    const float a = c.a / 255.0f;
    return {rounded(c.r / a), rounded(c.g / a), rounded(c.b / a), 255};
}

ImRect mix(const ImRect& from, const ImRect& to, float t) {
    auto at = [t](float a, float b) { return a * (1.0f - t) + b * t; };
    return ImRect(at(from.Min.x, to.Min.x), at(from.Min.y, to.Min.y), at(from.Max.x, to.Max.x),
                  at(from.Max.y, to.Max.y));
}

}  // namespace

ImRect morph_end_box(ImVec2 anchor, float fw, float fh, bool align_right, float window_width) {
    const float left = (align_right ? anchor.x - fw : anchor.x) - 7.0f;
    ImRect end(left, anchor.y - fh / 2.0f - 3.0f, left + fw + 14.0f, anchor.y + fh / 2.0f + 3.0f);
    if (end.Max.x > window_width - 6.0f)
        end.Translate(ImVec2(window_width - 6.0f - end.Max.x, 0.0f));
    else if (end.Min.x < 6.0f)
        end.Translate(ImVec2(6.0f - end.Min.x, 0.0f));
    return end;
}

MorphPill morph_pill(const ImRect& start, const ImRect& end, float t) {
    const ImRect box = mix(start, end, t);
    return {box, std::round(4.0f * (1.0f - t) + t * (box.GetHeight() / 2.0f))};
}

void morph_label(const MorphLabel& label, ImDrawList* painter, const Theme& theme, const FontFace& face,
                 bool hovered) {
    GuiContext& g = gui();
    GalleyPtr row = layout_face_text(face, label.text, label.color, false, label.size, label.weight,
                                     label.max_width);
    const float lw = width_of(row);
    const float lh = height_of(row);
    const float lx = label.align_right ? label.anchor.x - lw : label.anchor.x;
    const float ly = label.anchor.y - lh / 2.0f;
    draw_text(painter, row, {lx, ly}, label.color);

    const bool cut = row && row->elided;
    const bool rested = held_for(id_with(label.id, "hover-since"), cut && hovered, morph_rest_seconds);
    const float t = g.animate_bool(label.id, rested, morph_open_seconds, Easing::CubicOut);
    if (t <= 0.0f) return;

    GalleyPtr whole = layout_face_text(face, label.text, label.color, false, label.size, label.weight,
                                       std::numeric_limits<float>::infinity());
    const float fw = width_of(whole);
    const float fh = height_of(whole);
    const ImRect start(lx - 7.0f, ly - 3.0f, lx + lw + 7.0f, ly + lh + 3.0f);
    const ImRect end = morph_end_box(label.anchor, fw, fh, label.align_right, g.screen_size().x);
    const MorphPill pill = morph_pill(start, end, t);
    const ImRect& box = pill.box;
    const CornerRadii radii = CornerRadii::same(pill.radius);
    ImDrawList* top = layer_painter(Layer::Tooltip);
    paint_shadow(top, box, radii, Shadow{0, 6, 18, 0, morph_times(morph_times(theme.shadow, 0.73f), t)});
    const float opacity = std::min(3.0f * t, 1.0f);
    fill_rect(top, box, radii, fully_opaque(theme.raised).scaled(opacity));
    stroke_rect_inside(top, box, radii, 1.0f, theme.border.scaled(opacity));
    const Color32 ink = morph_blend(label.color, theme.text, t);
    const float x = label.align_right ? box.Max.x - 7.0f - fw : box.Min.x + 7.0f;
    ImRect clip(box.Min + ImVec2(1, 1), box.Max - ImVec2(1, 1));
    clip.ClipWithFull(ImRect(ImVec2(0, 0), g.screen_size()));
    top->PushClipRect(clip.Min, clip.Max, false);
    GalleyPtr shown = layout_face_text(face, label.text, ink, false, label.size, label.weight,
                                       std::numeric_limits<float>::infinity());
    draw_text(top, shown, {x, box.Min.y + 3.0f}, ink);
    top->PopClipRect();
}

}  // namespace tavrik
