#include "ui/kit/widgets/color_picker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {

namespace {

constexpr float kSquareW = 216.0f;
constexpr float kSquareH = 150.0f;
constexpr float kBarH = 14.0f;

Color32 from_hsv(float h, float s, float v) { return Color32::from_color(color_from_hsv({h, s, v})); }

bool held_on(const Response& r) {
    return ImGui::GetActiveID() == r.id && ImGui::IsMouseDown(ImGuiMouseButton_Left);
}

void marker(ImDrawList* dl, ImVec2 at, float outer, float inner, float dot, Color32 color) {
    circle(dl, at, outer, Color32::from_straight(0, 0, 0, 70));
    circle(dl, at, inner, Color32::rgb(255, 255, 255));
    circle(dl, at, dot, color);
}

}  // namespace

std::array<Color32, 6> callout_colors(const Theme& t, const std::array<int, 6>& indices) {
    const Color32 all[13] = {t.callout_note,    t.callout_abstract, t.callout_info,   t.callout_todo,
                             t.callout_tip,     t.callout_success,  t.callout_question, t.callout_warning,
                             t.callout_failure, t.callout_danger,   t.callout_bug,    t.callout_example,
                             t.callout_quote};
    std::array<Color32, 6> out{};
    for (std::size_t i = 0; i < 6; ++i) out[i] = all[std::clamp(indices[i], 0, 12)];
    return out;
}

float color_popup_left(float centre_x, float screen_width) {
    return std::max(8.0f, std::min(centre_x - 120.0f, screen_width - 248.0f));
}

void round_corners(ImDrawList* dl, const ImRect& rect, Color32 color, float radius) {
    if (color.a == 0) return;
    const ImU32 col = color.to_imgui();
    struct Corner {
        ImVec2 point, centre;
        float start;
    } corners[4] = {
        {rect.Min, {rect.Min.x + radius, rect.Min.y + radius}, 180.0f},
        {{rect.Max.x, rect.Min.y}, {rect.Max.x - radius, rect.Min.y + radius}, 270.0f},
        {rect.Max, {rect.Max.x - radius, rect.Max.y - radius}, 0.0f},
        {{rect.Min.x, rect.Max.y}, {rect.Min.x + radius, rect.Max.y - radius}, 90.0f},
    };
    for (const Corner& c : corners) {
        ImVec2 prev;
        for (int k = 0; k < 9; ++k) {
            const float a = (c.start + 11.25f * static_cast<float>(k)) * std::numbers::pi_v<float> / 180.0f;
            const ImVec2 p(c.centre.x + radius * std::cos(a), c.centre.y + radius * std::sin(a));
            if (k > 0) dl->AddTriangleFilled(c.point, prev, p, col);
            prev = p;
        }
    }
    stroke_rect_inside(dl, rect, CornerRadii::same(radius), 1.0f, color);
}

void color_popup_body(const KitContext& kit, Id id, Hsv& state) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();

    const ImRect square = allocate_rect(kSquareW, kSquareH);
    Response sv = interact(square, id_with(id, "sv"), Sense::click_and_drag());
    if (held_on(sv) || sv.pressed) {
        if (auto p = pointer_position()) {
            state.s = std::clamp((p->x - square.Min.x) / kSquareW, 0.0f, 1.0f);
            state.v = std::clamp(1.0f - (p->y - square.Min.y) / kSquareH, 0.0f, 1.0f);
        }
    }
    TriangleMesh mesh;
    for (int i = 0; i <= 16; ++i)
        for (int k = 0; k <= 24; ++k)
            mesh.vertex({square.Min.x + kSquareW * static_cast<float>(k) / 24.0f,
                         square.Min.y + kSquareH * static_cast<float>(i) / 16.0f},
                        from_hsv(state.h, static_cast<float>(k) / 24.0f, 1.0f - static_cast<float>(i) / 16.0f));
    for (std::uint32_t i = 0; i < 16; ++i)
        for (std::uint32_t k = 0; k < 24; ++k) {
            const std::uint32_t a = i * 25 + k, b = a + 1, c = a + 25, d = c + 1;
            mesh.triangle(a, b, c);
            mesh.triangle(b, d, c);
        }
    paint_mesh(dl, mesh);
    round_corners(dl, square, t.raised, 8.0f);
    const Color32 current = from_hsv(state.h, state.s, state.v);
    marker(dl, {square.Min.x + state.s * kSquareW, square.Min.y + (1.0f - state.v) * kSquareH}, 8.0f, 7.0f,
           4.5f, current);

    ImGui::Dummy(ImVec2(0, 12));
    const ImRect bar = allocate_rect(kSquareW, kBarH);
    Response hue = interact(bar, id_with(id, "hue"), Sense::click_and_drag());
    if (held_on(hue) || hue.pressed) {
        if (auto p = pointer_position()) state.h = std::clamp((p->x - bar.Min.x) / kSquareW, 0.0f, 1.0f);
    }
    TriangleMesh strip;
    for (int l = 0; l <= 36; ++l) {
        const float x = bar.Min.x + kSquareW * static_cast<float>(l) / 36.0f;
        const Color32 c = from_hsv(static_cast<float>(l) / 36.0f, 1.0f, 1.0f);
        strip.vertex({x, bar.Min.y}, c);
        strip.vertex({x, bar.Max.y}, c);
    }
    for (std::uint32_t l = 0; l < 36; ++l) {
        const std::uint32_t a = 2 * l;
        strip.triangle(a, a + 2, a + 1);
        strip.triangle(a + 2, a + 3, a + 1);
    }
    paint_mesh(dl, strip);
    round_corners(dl, bar, t.raised, 7.0f);
    marker(dl, {bar.Min.x + state.h * kSquareW, bar.GetCenter().y}, 9.0f, 8.0f, 5.5f,
           from_hsv(state.h, 1.0f, 1.0f));

    ImGui::Dummy(ImVec2(0, 12));
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const Color32 now = from_hsv(state.h, state.s, state.v);
    circle(dl, {row.x + 15.0f, row.y + 15.0f}, 13.0f, now);
    ring(dl, {row.x + 15.0f, row.y + 15.0f}, 13.0f, 1.0f, t.border);
    ImGui::SetCursorScreenPos(ImVec2(row.x + 38.0f, row.y));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(kSquareW - 38.0f);
    const auto typed = commit_field(kit, id_with(id, "hex"), hex_rgb(color_from_hsv(state)), "#rrggbb");
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    if (typed)
        if (auto parsed = parse_hex_color(*typed)) state = hsv_from_color(*parsed);
}

std::optional<Color> color_picker(const KitContext& kit, Id id, std::optional<Color> current,
                                  ImVec2 centre) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const Id picking_id = id_with(id, "picking");
    std::optional<Hsv> state;
    if (const Hsv* kept = g.memory().get<Hsv>(picking_id)) state = *kept;

    const ImRect swatch = centred(centre, 24, 24);
    Response r = interact(swatch, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = "Custom color"});
    point_when_hovered(r);
    hover_tip(kit, r, "Custom color");
    const float radius = r.hovered ? 9.0f : 8.0f;

    std::optional<Color> confirmed;
    if (r.clicked) {
        if (!state) {
            state = hsv_from_color(current ? *current : t.accent.to_straight());
        } else {
            confirmed = color_from_hsv(*state);
            state.reset();
        }
    }

    ImDrawList* dl = region_painter();
    if (state) {
        circle(dl, centre, radius, Color32::from_color(color_from_hsv(*state)));
        ring(dl, centre, 11.5f, 1.5f, t.accent);
    } else if (current) {
        circle(dl, centre, radius, Color32::from_color(*current));
    } else {
        const auto ring_colors = callout_colors(t, {9, 7, 6, 5, 2, 11});
        for (int k = 0; k < 6; ++k) {
            ImVec2 pts[5];
            for (int j = 0; j < 5; ++j) {
                const float a = (60.0f * static_cast<float>(k) + 15.0f * static_cast<float>(j)) *
                                std::numbers::pi_v<float> / 180.0f;
                pts[j] = ImVec2(centre.x + (radius - 1.5f) * std::cos(a), centre.y + (radius - 1.5f) * std::sin(a));
            }
            const Color32 c = ring_colors[static_cast<std::size_t>(k)];
            dl->AddPolyline(pts, 5, c.to_imgui(), ImDrawFlags_None, c.a == 0 ? 0.0f : 3.0f);
        }
    }

    if (state) {
        const ImVec2 screen = g.screen_size();
        const ImVec2 pos(color_popup_left(centre.x, screen.x), centre.y + 20.0f);
        Hsv& editing = *state;
        Response card = floating_card({id_with(id, "popup"), pos, ImVec2(240.0f, 242.0f)}, kit, 12.0f, 12.0f,
                                      [&] { color_popup_body(kit, id, editing); });
        if (key_pressed_any(Key::Escape)) {
            state.reset();
        } else if (auto at = pointer_pressed_at(); at && !card.rect.Contains(*at) && !swatch.Contains(*at)) {
            confirmed = color_from_hsv(*state);
            state.reset();
        }
    }
    if (state)
        g.memory().insert<Hsv>(picking_id, *state);
    else
        g.memory().remove<Hsv>(picking_id);

    if (confirmed && (!current || *confirmed != *current)) return confirmed;
    return std::nullopt;
}

}  // namespace tavrik
