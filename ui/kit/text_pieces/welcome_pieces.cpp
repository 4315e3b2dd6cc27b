#include "ui/kit/text_pieces/welcome_pieces.h"

#include <algorithm>
#include <cmath>

#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/element_edits.h"
#include "shared/color.h"
#include "shared/number.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

std::uint8_t piece_channel(float v) {
    return static_cast<std::uint8_t>(std::min(255.0f, std::round(v)));
}

}  // namespace

float sample_text_line(const KitContext& kit, ImDrawList* dl, ImVec2 at, const SampleLook& look,
                       std::span<const SampleRun> runs) {
    float x = at.x;
    for (const SampleRun& run : runs) {
        const bool bold = run.style == SampleStyle::Bold;
        const Color32 colour = bold                             ? look.bold
                               : run.style == SampleStyle::Link ? look.link
                                                                : look.plain;
        GalleyPtr g = face_text(kit, run.text, 13.5f, bold ? 700.0f : 420.0f, colour, 400.0f);
        const float w = width_of(g);
        const float h = std::max(height_of(g), 13.5f);
        if (run.style == SampleStyle::Code)
            fill(dl, ImRect(x - 2.0f, at.y, x + w + 2.0f, at.y + h), 3.0f, look.code_background);
        draw_text(dl, g, {x, at.y}, colour);
        if (run.style == SampleStyle::Link) {
            const float y = at.y + h - 1.5f;
            line(dl, {x, y}, {x + w, y}, 1.0f, look.link.scaled(0.5f));
        }
        x += w;
    }
    return x;
}

void fade_label(const KitContext& kit, ImDrawList* dl, std::string_view text, float alpha,
                const ImRect& card) {
    if (!(alpha > 0.0f)) return;
    GalleyPtr g = face_text(kit, text, 15.0f, 500.0f, kit.theme.heading, 140.0f);
    const int first = dl->VtxBuffer.Size;
    draw_text(dl, g, card.GetCenter() - g->size() * 0.5f, kit.theme.heading);
    fade_painted(dl, first, std::min(alpha, 1.0f));
}

DrawingElement sample_drawing_text(std::string_view kind, float x, float y, std::string_view text) {
    DrawingElement e = new_element(element_kind_of(kind), x, y, 0.0f, 0.0f);
    if (e.kind == ElementKind::other) e.otherType = std::string(kind);
    e.id = "welcome-" + rounded_decimal(x, 6) + "-" + rounded_decimal(y, 6);
    e.seed = static_cast<std::uint32_t>(static_cast<std::int64_t>(31.0f * x + 7.0f * y));
    e.text = std::string(text);
    return e;
}

Color32 drawing_colour(bool dark, std::string_view colour) {
    const std::string text = dark ? dark_color(colour) : std::string(colour);
    const Color32 grey = Color32::rgb(160, 160, 160);
    if (text.empty() || text.front() != '#') return grey;
    const std::optional<Color> c = parse_hex_color(text);
    if (!c) return grey;
    return Color32::rgb(c->r, c->g, c->b);
}

Color32 gradient_colour(float start, float end, Color32 a, Color32 b, float strength,
                        float position) {
    const float t = std::clamp((position - start) / std::max(end - start, 1.0f), 0.0f, 1.0f);
    auto mix = [&](std::uint8_t ca, std::uint8_t cb) {
        const std::uint8_t v =
            piece_channel(static_cast<float>(cb) * (1.0f - t) + static_cast<float>(ca) * t);
        return piece_channel(static_cast<float>(v) * strength);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

void plugin_card_body(const KitContext& kit, const PluginCardLook& look,
                      const PluginCardView& card) {
    if (!card) return;
    const float width = std::max(available_width() - 2.0f * look.margin, 0.0f);
    ImDrawList* dl = region_painter();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 6.0f));
    ImGui::BeginGroup();
    card(kit, width);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    if (look.colour) {
        const ImRect drawn(top, ImVec2(top.x + width, ImGui::GetItemRectMax().y));
        paint_soft_shadow(dl, drawn, look.colour->scaled(0.55f), 12.0f);
    }
}

}  // namespace tavrik
