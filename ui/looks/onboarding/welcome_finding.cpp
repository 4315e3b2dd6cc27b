// The scenes of "Find anything" (a note found with quick open, then a word replaced throughout
// it) and "Boards and smart links" (cards dropping in, arrows drawing themselves, a card dragged
// with its arrows following, a pasted address turning into a titled link), and the drawn pointer.

#include <cmath>
#include <numbers>
#include <string>

#include "core/markdown/unicode_text.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/looks/onboarding/stroke_paths.h"
#include "ui/looks/onboarding/tween.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text_pieces/typed_text.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

using tween::e;
using tween::mix;
using scene::text_at;
using scene::text_centred_on;

void panel(ImDrawList* dl, const ImRect& r, float radius, Color32 fill_colour, Color32 border, float border_width = 1.0f) {
    fill_rect(dl, r, CornerRadii::same(radius), fill_colour);
    stroke_rect_inside(dl, r, CornerRadii::same(radius), border_width, border);
}

// The blinking caret after typed text ending at x on a field's centre line.
void field_caret(ImDrawList* dl, const Theme& th, float x, float centre_y, double t) {
    if (tween::caret_lit(t)) fill(dl, ImRect(x + 1.0f, centre_y - 9.0f, x + 3.0f, centre_y + 9.0f), 0.0f, th.accent);
}

void quick_open(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t) {
    const Theme& th = kit.theme;
    const float c = e(t, 1.6, 0.3);
    if (c >= 1.0f) return;
    scene::with_opacity(dl, 1.0f - c, [&] {
        const ImRect p = centred({s.GetCenter().x, s.GetCenter().y + 2.0f - 8.0f * c}, 390, 172);
        panel(dl, p, 10.0f, th.raised, th.border);
        const ImRect q(p.Min.x + 10.0f, p.Min.y + 10.0f, p.Max.x - 10.0f, p.Min.y + 44.0f);
        panel(dl, q, 7.0f, th.bg, th.accent.scaled(0.6f));
        scene::icon_at(kit, dl, Icon(IconKind::Search), {q.Min.x + 16.0f, q.GetCenter().y}, 14.0f, th.text_muted);
        const std::string_view query = typed_prefix("caer", t, 0.2, 0.16);
        const float end = text_centred_on(dl, text_at(kit, query, 14.0f, 450.0f, th.heading), q.Min.x + 32.0f,
                                          q.GetCenter().y, th.heading);
        field_caret(dl, th, end, q.GetCenter().y, t);
        if (query.empty()) return;
        struct Result {
            std::string_view title, folder;
        };
        static constexpr Result results[3] = {
            {"Caernarfon castle trip", "Travel"}, {"Caerdydd match day", "Rugby"}, {"Caerffili cheese", "Food"}};
        const int selected = t >= 1.25 ? 1 : 0;
        for (int i = 0; i < 3; ++i) {
            const float r = e(t, 0.4 + 0.08 * i, 0.3);
            const float top = q.Max.y + 8.0f + 36.0f * static_cast<float>(i) + 4.0f * (1.0f - r);
            const ImRect row(p.Min.x + 8.0f, top, p.Max.x - 8.0f, top + 32.0f);
            scene::with_opacity(dl, r, [&] {
                if (i == selected) fill_rect(dl, row, CornerRadii::same(6.0f), th.active);
                const float cy = row.GetCenter().y;
                scene::icon_at(kit, dl, Icon(IconKind::File), {row.Min.x + 16.0f, cy}, 14.0f,
                               i == selected ? th.accent : th.text_muted);
                const std::string_view title = results[i].title;
                const std::size_t at = mdtext::lower_ascii(title).find(mdtext::lower_ascii(query));
                float x = row.Min.x + 34.0f;
                if (at == std::string::npos) {
                    text_centred_on(dl, text_at(kit, title, 13.5f, 450.0f, th.text), x, cy, th.text);
                } else {
                    x = text_centred_on(dl, text_at(kit, title.substr(0, at), 13.5f, 450.0f, th.text), x, cy, th.text);
                    x = text_centred_on(dl, text_at(kit, title.substr(at, query.size()), 13.5f, 650.0f, th.accent), x,
                                        cy, th.accent);
                    text_centred_on(dl, text_at(kit, title.substr(at + query.size()), 13.5f, 450.0f, th.text), x, cy,
                                    th.text);
                }
                GalleyPtr folder = text_at(kit, results[i].folder, 12.0f, 450.0f, th.text_faint);
                text_centred_on(dl, folder, row.Max.x - 12.0f - width_of(folder), cy, th.text_faint);
            });
        }
    });
}

}  // namespace

void finding_scene(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t) {
    const Theme& th = kit.theme;
    quick_open(kit, dl, s, t);

    const float u = e(t, 5.4, 0.5);
    const std::string_view find_text = typed_prefix("Wales", t, 2.5, 0.1);
    const bool found = find_text.size() == 5;
    const int current = t >= 3.8 ? 2 : (t >= 3.4 ? 1 : 0);

    scene::with_opacity(dl, e(t, 1.75, 0.35), [&] {
        const float left = s.Min.x + 28.0f;
        draw_text(dl, text_at(kit, "Caerdydd match day", 19.0f, 700.0f, th.heading), {left, s.Min.y + 56.0f},
                  th.heading);
        struct Line {
            std::string_view before, after;
        };
        static constexpr Line lines[3] = {{"", " v Ireland at the Principality."},
                                          {"A win puts ", " top of the table."},
                                          {"Sing up for ", " from the first whistle."}};
        const GalleyPtr old_word = text_at(kit, "Wales", 15.0f, 420.0f, th.text);
        const GalleyPtr new_word = text_at(kit, "Cymru", 15.0f, 420.0f, th.text);
        const float word_width = width_of(old_word) + (width_of(new_word) - width_of(old_word)) * u;
        for (int i = 0; i < 3; ++i) {
            const float top = s.Min.y + 94.0f + 26.0f * static_cast<float>(i);
            const GalleyPtr before = text_at(kit, lines[i].before, 15.0f, 420.0f, th.text);
            const float wx = left + width_of(before);
            if (found) {
                const ImRect box(wx - 2.0f, top - 1.0f, wx + width_of(old_word) + 2.0f, top + height_of(old_word) + 1.0f);
                scene::with_opacity(dl, e(t, 3.0, 0.2) * (1.0f - u), [&] {
                    fill_rect(dl, box, CornerRadii::same(3.0f), i == current ? th.accent_soft : th.highlight_bg);
                });
            }
            draw_text(dl, before, {left, top}, th.text);
            scene::with_opacity(dl, 1.0f - e(t, 5.4, 0.22), [&] { draw_text(dl, old_word, {wx, top}, th.text); });
            scene::with_opacity(dl, e(t, 5.62, 0.28), [&] { draw_text(dl, new_word, {wx, top}, th.text); });
            draw_text(dl, text_at(kit, lines[i].after, 15.0f, 420.0f, th.text), {wx + word_width, top}, th.text);
        }
    });

    const float f = e(t, 2.2, 0.3);
    const float r = e(t, 4.3, 0.3);
    scene::with_opacity(dl, f, [&] {
        const float right = s.Max.x - 16.0f + 10.0f * (1.0f - f);
        const ImRect bar(right - 262.0f, s.Min.y + 12.0f, right, s.Min.y + 12.0f + 42.0f + 34.0f * r);
        panel(dl, bar, 9.0f, th.raised, th.border);
        const ImRect field(bar.Min.x + 6.0f, bar.Min.y + 6.0f, bar.Min.x + 156.0f, bar.Min.y + 36.0f);
        panel(dl, field, 6.0f, th.bg, t < 4.3 ? th.accent.scaled(0.6f) : th.border);
        const float cy = field.GetCenter().y;
        scene::icon_at(kit, dl, Icon(IconKind::Search), {field.Min.x + 14.0f, cy}, 14.0f, th.text_muted);
        const float end = text_centred_on(dl, text_at(kit, find_text, 13.5f, 450.0f, th.heading), field.Min.x + 28.0f,
                                          cy, th.heading);
        if (t < 4.3) field_caret(dl, th, end, cy, t);
        if (found) {
            const std::string counter = u >= 0.5f ? "3 replaced" : std::to_string(current + 1) + " of 3";
            text_centred_on(dl, text_at(kit, counter, 12.0f, 450.0f, th.text_faint), field.Max.x + 8.0f, cy,
                            th.text_faint);
        }
        if (u < 0.5f) {
            scene::icon_at(kit, dl, Icon(IconKind::ArrowUp), {bar.Max.x - 40.0f, cy}, 12.0f, th.text_muted);
            scene::icon_at(kit, dl, Icon(IconKind::ArrowDown), {bar.Max.x - 18.0f, cy}, 12.0f, th.text_muted);
        }
        scene::with_opacity(dl, r, [&] {
            const ImRect with(field.Min.x, field.Min.y + 34.0f, field.Max.x, field.Max.y + 34.0f);
            const float wy = with.GetCenter().y;
            panel(dl, with, 6.0f, th.bg, th.accent.scaled(0.6f));
            const float typed_end = text_centred_on(
                dl, text_at(kit, typed_prefix("Cymru", t, 4.5, 0.1), 13.5f, 450.0f, th.heading), with.Min.x + 10.0f,
                wy, th.heading);
            if (t < 5.3) field_caret(dl, th, typed_end, wy, t);
            scene::icon_at(kit, dl, Icon(IconKind::Replace), {with.Max.x + 20.0f, wy}, 14.0f, th.text_muted);
            const float g = e(t, 5.2, 0.15) * (1.0f - e(t, 5.7, 0.3));
            const ImRect button(with.Max.x + 36.0f, wy - 12.0f, with.Max.x + 60.0f, wy + 12.0f);
            scene::with_opacity(dl, g, [&] { fill_rect(dl, button, CornerRadii::same(6.0f), th.accent_soft); });
            scene::icon_at(kit, dl, Icon(IconKind::ReplaceAll), button.GetCenter(), 14.0f,
                           mix(th.text_muted, th.accent, g));
        });
    });
}

namespace {

struct Arrow {
    ImVec2 from, to;
    Color32 colour;
    double start;
    int shape;  // 0 curved, 1 elbow, 2 straight
    int style;  // 0 solid, 1 dashed, 2 dotted
    std::string_view label;
};

void flatten_arrow_cubic(std::vector<ImVec2>& out, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d, int depth) {
    // Flat enough when both control points lie within the tolerance of the chord.
    const ImVec2 chord = d - a;
    const float len = std::max(std::hypot(chord.x, chord.y), 1e-6f);
    auto off = [&](ImVec2 p) { return std::abs((p.x - a.x) * chord.y - (p.y - a.y) * chord.x) / len; };
    if (depth > 12 || std::max(off(b), off(c)) <= 0.5f) {
        out.push_back(d);
        return;
    }
    const ImVec2 ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, cd = (c + d) * 0.5f;
    const ImVec2 abc = (ab + bc) * 0.5f, bcd = (bc + cd) * 0.5f, mid = (abc + bcd) * 0.5f;
    flatten_arrow_cubic(out, a, ab, abc, mid, depth + 1);
    flatten_arrow_cubic(out, mid, bcd, cd, d, depth + 1);
}

std::vector<ImVec2> arrow_path(const Arrow& a) {
    if (a.shape == 2) return {a.from, a.to};
    if (a.shape == 1) return {a.from, ImVec2(a.to.x, a.from.y), a.to};
    const float reach = 0.45f * std::abs(a.to.x - a.from.x);
    std::vector<ImVec2> out{a.from};
    flatten_arrow_cubic(out, a.from, a.from + ImVec2(reach, 0), a.to - ImVec2(reach, 0), a.to, 0);
    return out;
}

// Calls `at` for the stretches (dashes) or points (dots) every `period` along the path.
void along(const std::vector<ImVec2>& path, float on, float period,
           const std::function<void(const std::vector<ImVec2>&)>& piece) {
    float total = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i) total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    if (!(total > 0.0f)) return;
    for (float d = 0.0f; d < total; d += period) piece(trim_path(path, d / total, std::min(d + on, total) / total));
}

void paint_arrow(const KitContext& kit, ImDrawList* dl, const Arrow& a, double t) {
    const float p = e(t, a.start, 0.45);
    if (!(p > 0.0f)) return;
    const std::vector<ImVec2> path = arrow_path(a);
    const std::vector<ImVec2> drawn = trim_path(path, 0.0f, p);
    const ImU32 col = a.colour.to_imgui();
    if (a.style == 0) {
        if (drawn.size() >= 2) dl->AddPolyline(drawn.data(), static_cast<int>(drawn.size()), col, ImDrawFlags_None, 1.6f);
    } else if (a.style == 1) {
        along(drawn, 6.0f, 10.0f, [&](const std::vector<ImVec2>& dash) {
            if (dash.size() >= 2) dl->AddPolyline(dash.data(), static_cast<int>(dash.size()), col, ImDrawFlags_None, 1.6f);
        });
    } else {
        float total = 0.0f;
        for (std::size_t i = 1; i < drawn.size(); ++i)
            total += std::hypot(drawn[i].x - drawn[i - 1].x, drawn[i].y - drawn[i - 1].y);
        for (float d = 0.0f; d <= total && total > 0.0f; d += 5.0f) {
            const std::vector<ImVec2> upto = trim_path(drawn, 0.0f, d / total);
            dl->AddCircleFilled(upto.empty() ? drawn.front() : upto.back(), 1.2f, col, 8);
        }
    }
    if (p >= 0.999f && path.size() >= 2) {
        const ImVec2 tip = path.back();
        ImVec2 dir = tip - path[path.size() - 2];
        const float len = std::max(std::hypot(dir.x, dir.y), 1e-6f);
        dir = dir / len;
        const ImVec2 back = tip - dir * 8.0f;
        const ImVec2 side(-dir.y * 3.6f, dir.x * 3.6f);
        dl->AddTriangleFilled(tip, back + side, back - side, col);
    }
    scene::with_opacity(dl, e(t, a.start + 0.35, 0.3), [&] {
        const Theme& th = kit.theme;
        const std::vector<ImVec2> half = trim_path(path, 0.0f, 0.5f);
        const ImVec2 mid = half.empty() ? path.front() : half.back();
        GalleyPtr g = text_at(kit, a.label, 11.0f, 500.0f, th.text, 200.0f);
        const ImRect pill = centred(mid, width_of(g) + 24.0f, height_of(g) + 10.0f);
        const Color32 edge{static_cast<std::uint8_t>(a.colour.r * 0.6f), static_cast<std::uint8_t>(a.colour.g * 0.6f),
                           static_cast<std::uint8_t>(a.colour.b * 0.6f), a.colour.a};
        panel(dl, pill, pill.GetHeight() / 2.0f, th.bg, edge);
        draw_text(dl, g, mid - ImVec2(width_of(g), height_of(g)) * 0.5f, th.text);
    });
}

}  // namespace

void boards_scene(const KitContext& kit, ImDrawList* dl, const ImRect& s, double t) {
    const Theme& th = kit.theme;
    const ImU32 dot = th.border.to_imgui();
    for (float y = s.Min.y + 12.0f; y < s.Max.y; y += 18.0f)
        for (float x = s.Min.x + 12.0f; x < s.Max.x; x += 18.0f) dl->AddCircleFilled({x, y}, 0.9f, dot, 6);

    auto at = [&](float x, float y) { return ImVec2(s.Min.x + x, s.Min.y + y); };
    const ImRect card0(at(26, 20), at(176, 94));
    const ImRect card1(at(380, 60), at(524, 140));
    const float d = tween::smoothstep(static_cast<float>((t - 2.7) / 1.4));
    const ImVec2 moved(120.0f * d, -4.0f * d + 22.0f * std::sin(-std::numbers::pi_v<float> * d));
    const ImRect card2_rest(at(30, 150), at(160, 192));
    const ImRect card2(card2_rest.Min + moved, card2_rest.Max + moved);
    const float lift = e(t, 2.5, 0.15) * (1.0f - e(t, 4.1, 0.2));

    auto drop = [&](int k, const ImRect& card, auto&& inside) {
        const float c = e(t, 0.1 + 0.15 * k, 0.4);
        scene::with_opacity(dl, c, [&] {
            const ImRect r(card.Min - ImVec2(0, 10.0f * (1.0f - c)), card.Max - ImVec2(0, 10.0f * (1.0f - c)));
            inside(r);
        });
    };
    drop(0, card0, [&](const ImRect& r) {
        panel(dl, r, 8.0f, th.raised, th.border);
        draw_text(dl, text_at(kit, "Walking Eryri", 13.0f, 650.0f, th.heading, r.GetWidth() - 24.0f),
                  r.Min + ImVec2(12, 12), th.heading);
        fill_rect(dl, ImRect(r.Min + ImVec2(12, 40), r.Min + ImVec2(122, 46)), CornerRadii::same(3.0f), th.border);
        fill_rect(dl, ImRect(r.Min + ImVec2(12, 54), r.Min + ImVec2(96, 60)), CornerRadii::same(3.0f), th.border);
    });
    drop(1, card1, [&](const ImRect& r) {
        panel(dl, r, 8.0f, th.raised, th.border);
        const ImRect inner(r.Min + ImVec2(8, 8), r.Max - ImVec2(8, 8));
        fill_rect(dl, inner, CornerRadii::same(6.0f), th.accent_soft);
        scene::icon_at(kit, dl, Icon(IconKind::Image), inner.GetCenter(), 20.0f, th.accent);
    });
    drop(2, card2, [&](const ImRect& r) {
        scene::with_opacity(dl, lift, [&] {
            fill_rect(dl, ImRect(r.Min.x - 2.0f, r.Min.y + 5.0f, r.Max.x + 2.0f, r.Max.y + 7.0f),
                      CornerRadii::same(9.0f), th.shadow);
        });
        panel(dl, r, 8.0f, th.raised, mix(th.border, th.accent, lift), 1.0f + 0.6f * lift);
        text_centred_on(dl, text_at(kit, "Packing", 13.0f, 650.0f, th.heading), r.Min.x + 12.0f, r.GetCenter().y,
                        th.heading);
    });

    const Arrow arrows[3] = {
        {ImVec2(card0.Max.x, card0.GetCenter().y), ImVec2(card1.Min.x, card1.GetCenter().y), th.accent, 0.5, 0, 0,
         "curved"},
        {ImVec2(card0.GetCenter().x, card0.Max.y), ImVec2(card2.GetCenter().x, card2.Min.y), th.text_faint, 0.85, 1, 1,
         "elbow, dashed"},
        {ImVec2(card1.GetCenter().x, card1.Max.y), ImVec2(card2.Max.x, card2.GetCenter().y), th.text_faint, 1.2, 2, 2,
         "straight, dotted"},
    };
    for (const Arrow& a : arrows) paint_arrow(kit, dl, a, t);

    const float shown = e(t, 1.9, 0.2) * (1.0f - e(t, 4.6, 0.3));
    if (shown > 0.0f) {
        ImVec2 tip;
        if (t < 2.7) {
            const ImVec2 from = at(330, 204);
            const ImVec2 to = card2_rest.GetCenter() + ImVec2(18, 6);
            tip = from + (to - from) * e(t, 1.9, 0.6);
        } else {
            tip = card2.GetCenter() + ImVec2(18, 6) + ImVec2(30, 16) * e(t, 4.3, 0.5);
        }
        scene::with_opacity(dl, shown, [&] { paint_pointer(dl, tip); });
    }

    scene::with_opacity(dl, e(t, 4.4, 0.3), [&] {
        static constexpr std::string_view address = "https://codeberg.org/tavrik/notes";
        static constexpr std::string_view title = "tavrik/notes: notes in plain Markdown";
        const GalleyPtr url = text_at(kit, address, 12.0f, 450.0f, th.text_muted);
        const GalleyPtr named = text_at(kit, title, 12.5f, 550.0f, th.link);
        const float w = std::max(width_of(url), width_of(named)) + 40.0f;
        const ImRect pill(s.Max.x - 16.0f - w, s.Min.y + 14.0f, s.Max.x - 16.0f, s.Min.y + 44.0f);
        panel(dl, pill, 15.0f, th.raised, th.border);
        const float named_fade = e(t, 5.12, 0.3);
        const float cy = pill.GetCenter().y;
        scene::icon_at(kit, dl, Icon(IconKind::Link), {pill.Min.x + 16.0f, cy}, 14.0f,
                       mix(th.text_muted, th.link, named_fade));
        scene::with_opacity(dl, 1.0f - e(t, 4.9, 0.22),
                            [&] { text_centred_on(dl, url, pill.Min.x + 30.0f, cy, th.text_muted); });
        scene::with_opacity(dl, named_fade, [&] {
            const float x = pill.Min.x + 30.0f;
            text_centred_on(dl, named, x, cy, th.link);
            const float bottom = cy + height_of(named) / 2.0f;
            line(dl, {x, bottom}, {x + width_of(named), bottom}, 1.0f, th.link.scaled(0.6f));
        });
    });
}

void paint_pointer(ImDrawList* dl, ImVec2 p) {
    const ImU32 white = IM_COL32_WHITE;
    dl->AddTriangleFilled(p, p + ImVec2(0, 15), p + ImVec2(11.5f, 10.8f), white);
    const ImVec2 tail[4] = {p + ImVec2(3.6f, 11), p + ImVec2(6.8f, 17.6f), p + ImVec2(9.4f, 16.4f), p + ImVec2(6.4f, 10.2f)};
    dl->AddConvexPolyFilled(tail, 4, white);
    const ImVec2 outline[7] = {p,
                               p + ImVec2(0, 15),
                               p + ImVec2(3.8f, 11.6f),
                               p + ImVec2(6.8f, 17.6f),
                               p + ImVec2(9.4f, 16.4f),
                               p + ImVec2(6.6f, 10.8f),
                               p + ImVec2(11.5f, 10.8f)};
    dl->AddPolyline(outline, 7, IM_COL32(0, 0, 0, 220), ImDrawFlags_Closed, 1.0f);
}

}  // namespace tavrik
