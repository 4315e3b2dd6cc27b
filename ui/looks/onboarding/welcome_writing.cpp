// The scene of "Formatted as you write": a note's Markdown marks turn into formatting while the
// user watches, then a slash opens the block menu and a callout unfolds.

#include <string_view>

#include "ui/kit/basics/kit_text.h"
#include "ui/looks/onboarding/tween.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

using tween::e;
using tween::mix;

constexpr float body_size = 15.5f;
constexpr float body_weight = 420.0f;

// One run of a scene line: drawn at the pen with its opacity, then the pen moves on by its width
// times its width factor.
struct WritingPiece {
    std::string_view text;
    Color32 colour;
    float size = body_size;
    float weight = body_weight;
    float opacity = 1.0f;
    float width_factor = 1.0f;
};

struct LaidPiece {
    GalleyPtr galley;
    ImRect box;
    Color32 colour;
    float opacity = 1.0f;
};

// Lays the pieces out left to right from x.
std::vector<LaidPiece> lay_line(const KitContext& kit, float x, float top, std::initializer_list<WritingPiece> pieces) {
    std::vector<LaidPiece> out;
    for (const WritingPiece& p : pieces) {
        GalleyPtr g = layout_face_text(kit.face, p.text, p.colour, false, p.size, p.weight, 600.0f);
        out.push_back({g, ImRect(x, top, x + width_of(g), top + height_of(g)), p.colour, p.opacity});
        x += width_of(g) * p.width_factor;
    }
    return out;
}

void paint_line(ImDrawList* dl, const std::vector<LaidPiece>& line) {
    for (const LaidPiece& p : line) scene::with_opacity(dl, p.opacity, [&] { draw_text(dl, p.galley, p.box.Min, p.colour); });
}

std::vector<ImRect> place_line(const KitContext& kit, ImDrawList* dl, float x, float top,
                               std::initializer_list<WritingPiece> pieces) {
    const auto line = lay_line(kit, x, top, pieces);
    paint_line(dl, line);
    std::vector<ImRect> boxes;
    for (const LaidPiece& p : line) boxes.push_back(p.box);
    return boxes;
}

float width_at(const KitContext& kit, std::string_view text, float size, float weight) {
    return width_of(layout_face_text(kit.face, text, Color32::placeholder(), false, size, weight, 600.0f));
}

}  // namespace

void writing_scene(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t) {
    const Theme& th = kit.theme;
    const float x0 = s.Min.x + 30.0f;
    const Color32 mark = th.text_faint;

    // Heading: the marks fade and the title slides into their place.
    const float e1 = e(t, 0.3, 0.6);
    const float hashes = width_at(kit, "## ", 21.0f, 700.0f);
    place_line(kit, dl, x0, s.Min.y + 20.0f, {{"## ", mark, 21.0f, 700.0f, 1.0f - e1, 0.0f}});
    place_line(kit, dl, x0 + (1.0f - e1) * hashes, s.Min.y + 20.0f,
               {{"Walking in Eryri", mix(th.text, th.heading, e1), 21.0f, 700.0f}});

    // Bold.
    const float e2 = e(t, 0.9, 0.6);
    place_line(kit, dl, x0, s.Min.y + 60.0f,
               {{"Pack ", th.text},
                {"**", mark, body_size, body_weight, 1.0f - e2, 1.0f - e2},
                {"light", mix(th.text, th.heading, e2), body_size, 420.0f + 280.0f * e2},
                {"**", mark, body_size, body_weight, 1.0f - e2, 1.0f - e2},
                {": Yr Wyddfa is steep.", th.text}});

    // Link and highlight.
    const float e3 = e(t, 1.5, 0.6);
    const float e4 = e(t, 2.1, 0.5);
    const float line3 = s.Min.y + 88.0f;
    const auto words = lay_line(kit, x0, line3,
                                {{"Meet at ", th.text},
                                 {"[[", mark, body_size, body_weight, 1.0f - e3, 1.0f - e3},
                                 {"Pen-y-Pass", mix(th.text, th.link, e3)},
                                 {"]]", mark, body_size, body_weight, 1.0f - e3, 1.0f - e3},
                                 {" on ", th.text},
                                 {"==", mark, body_size, body_weight, 1.0f - e4, 1.0f - e4},
                                 {"Saturday", th.text},
                                 {"==", mark, body_size, body_weight, 1.0f - e4, 1.0f - e4},
                                 {".", th.text}});
    const ImRect day = words[6].box;
    scene::with_opacity(dl, e4, [&] {
        fill_rect(dl, ImRect(day.Min.x - 3.0f, day.Min.y - 1.0f, day.Max.x + 3.0f, day.Max.y + 1.0f),
                  CornerRadii::same(3.0f), th.highlight_bg);
    });
    paint_line(dl, words);
    const ImRect link = words[2].box;
    scene::with_opacity(dl, e3, [&] {
        line(dl, {link.Min.x, link.Max.y - 1.0f}, {link.Max.x, link.Max.y - 1.0f}, 1.0f, th.link.scaled(0.6f));
    });

    // Task: the marks give way to a check box, which is ticked and the task struck through.
    const float e5 = e(t, 2.6, 0.5);
    const float e6 = e(t, 3.3, 0.3);
    const float line4 = s.Min.y + 116.0f;
    const float dash = width_at(kit, "- [ ] ", body_size, body_weight);
    place_line(kit, dl, x0, line4, {{"- [ ] ", mark, body_size, body_weight, 1.0f - e5, 0.0f}});
    scene::with_opacity(dl, e5, [&] {
        paint_checkbox(dl, th, centred({x0 + 8.0f, line4 + 10.5f}, 16, 16), th.border, e6);
    });
    const auto task = place_line(kit, dl, x0 + (1.0f - e5) * dash + 22.0f * e5, line4,
                                 {{"Map and compass", mix(th.text, th.text_faint, e6)}});
    scene::with_opacity(dl, e6, [&] {
        const float y = task[0].GetCenter().y + 1.0f;
        line(dl, {task[0].Min.x, y}, {task[0].Min.x + e6 * task[0].GetWidth(), y}, 1.2f, th.text_faint);
    });

    // Slash, menu and callout on line 5.
    const float line5 = s.Min.y + 146.0f;
    const float v = e(t, 5.2, 0.25);
    if (t >= 3.8) {
        const auto slash = place_line(kit, dl, x0, line5, {{"/", th.text, body_size, body_weight, 1.0f - v}});
        if (t < 5.2 && tween::caret_lit(t))
            fill(dl, ImRect(slash[0].Max.x + 1.0f, line5 + 1.0f, slash[0].Max.x + 3.0f, line5 + 19.0f), 0.0f,
                 th.accent);
    }
    const float a = (1.0f - v) * e(t, 4.0, 0.3);
    scene::with_opacity(dl, a, [&] {
        const float bottom = line5 + 6.0f * (1.0f - a);
        const ImRect menu(x0 + 6.0f, bottom - 80.0f, x0 + 202.0f, bottom);
        fill_rect(dl, menu, CornerRadii::same(8.0f), th.raised);
        stroke_rect_inside(dl, menu, CornerRadii::same(8.0f), 1.0f, th.border);
        const int selected = t >= 4.85 ? 2 : (t >= 4.5 ? 1 : 0);
        const std::array<std::pair<IconKind, std::string_view>, 3> rows = {
            {{IconKind::Type, "Heading"}, {IconKind::List, "Table"}, {IconKind::Bulb, "Callout"}}};
        for (int i = 0; i < 3; ++i) {
            const float top = menu.Min.y + 4.0f + 24.0f * static_cast<float>(i);
            const float cy = top + 12.0f;
            if (i == selected)
                fill_rect(dl, ImRect(menu.Min.x + 4.0f, top, menu.Max.x - 4.0f, top + 24.0f), CornerRadii::same(6.0f),
                          th.active);
            scene::icon_at(kit, dl, Icon(rows[i].first), {menu.Min.x + 18.0f, cy}, 14.0f,
                           i == selected ? th.accent : th.text_muted);
            GalleyPtr label = layout_face_text(kit.face, rows[i].second, th.text, false, 13.0f, 450.0f, 160.0f);
            draw_text(dl, label, {menu.Min.x + 34.0f, cy - height_of(label) / 2.0f}, th.text);
        }
    });

    const float h = e(t, 5.25, 0.45);
    if (h > 0.0f) {
        const float top = line5 - 2.0f;
        const ImRect box(x0, top, x0 + 360.0f, top + 46.0f * h);
        fill_rect(dl, box, CornerRadii::same(6.0f), th.accent.scaled(0.12f));
        fill_rect(dl, ImRect(box.Min.x, box.Min.y, box.Min.x + 3.0f, box.Max.y), CornerRadii{6.0f, 0.0f, 6.0f, 0.0f},
                  th.accent);
        dl->PushClipRect(box.Min, box.Max, true);
        paint_icon(th.icons, dl, Icon(IconKind::Bulb), ImRect(x0 + 12.0f, top + 7.0f, x0 + 26.0f, top + 21.0f),
                   th.accent, 14.0f, 14.0f);
        draw_text(dl, layout_face_text(kit.face, "Tip", th.accent, false, 13.5f, 650.0f, 300.0f),
                  {x0 + 32.0f, top + 5.0f}, th.accent);
        draw_text(dl,
                  layout_face_text(kit.face, "Start early: the car park fills by eight.", th.text, false, 13.5f,
                                   420.0f, 340.0f),
                  {x0 + 12.0f, top + 24.0f}, th.text);
        dl->PopClipRect();
    }
}

}  // namespace tavrik
