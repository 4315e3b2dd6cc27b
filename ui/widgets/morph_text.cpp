#include "ui/widgets/morph_text.h"

#include <algorithm>
#include <limits>

#include "ui/paint/layers.h"
#include "ui/widgets/kit_support.h"

namespace tavrik {

GalleyPtr morph_text(Id part, const Theme& theme, const FontFace& face, std::string_view text,
                     float size, float weight, Color32 color, ImVec2 anchor, float max_width,
                     MorphAlign align, bool lit) {
    GuiContext& g = gui();
    GalleyPtr row = layout_face_text(face, text, color, false, size, weight, max_width);
    const ImVec2 pos(align == MorphAlign::Left ? anchor.x : anchor.x - width_of(row),
                     anchor.y - height_of(row) / 2);
    draw_text(region_painter(), row, pos, color);

    const Id since_id = id_with(part, "hover-since");
    if (!lit || !row || !row->elided) {
        g.memory().remove<double>(since_id);
        return row;
    }
    const double since = g.memory().get_or_insert<double>(since_id, g.time());
    const double held = g.time() - since;
    if (held < 0.3) {
        g.request_repaint_after(0.3 - held);
        return row;
    }
    const float a = static_cast<float>(std::min((held - 0.3) / 0.2, 1.0));
    if (a < 1.0f) g.request_repaint();
    const float eased = 1.0f - (1.0f - a) * (1.0f - a) * (1.0f - a);
    GalleyPtr whole = layout_face_text(face, text, color, false, size, weight,
                                       std::numeric_limits<float>::infinity());
    const ImVec2 screen = g.screen_size();
    const float pad = 6.0f;
    const float w = width_of(whole) + 2 * pad;
    const float h = height_of(whole) + 2 * pad;
    float x = align == MorphAlign::Left ? pos.x - pad : anchor.x + pad - w;
    x = std::clamp(x, 6.0f, std::max(6.0f, screen.x - 6.0f - w));
    const float y = std::clamp(pos.y - pad, 6.0f, std::max(6.0f, screen.y - 6.0f - h));
    // The card grows from the cut row's width to the whole text's.
    const float grown = width_of(row) + 2 * pad + (w - width_of(row) - 2 * pad) * eased;
    const float left = align == MorphAlign::Left ? x : x + w - grown;
    ImDrawList* dl = layer_painter(Layer::Tooltip);
    paint_card(theme, dl, ImRect(left, y, left + grown, y + h), 6.0f,
               theme.raised.scaled(eased), 0);
    dl->PushClipRect(ImVec2(left, y), ImVec2(left + grown, y + h), true);
    draw_text(dl, whole, {x + pad, y + pad}, color.scaled(eased));
    dl->PopClipRect();
    return row;
}

}  // namespace tavrik
