#include "ui/kit/widgets/buttons.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

ToneLook tone_look(const Theme& t, Tone tone) {
    switch (tone) {
        case Tone::Plain: return {t.hover, t.active, t.text, t.text, 500.0f};
        case Tone::Soft: return {t.accent_soft, t.accent.scaled(0.3f), t.accent, t.heading, 580.0f};
        case Tone::Primary:
            return {t.accent, t.accent.scaled(0.85f), t.on_accent, t.on_accent, 600.0f};
        case Tone::Danger:
            return {t.danger, t.danger.scaled(0.85f), t.on_accent, t.on_accent, 600.0f};
        default: return {t.tag_bg, t.accent_soft, t.tag, t.tag, 560.0f};
    }
}

Response kit_button(const KitContext& kit, const ImRect& rect, Id id, Icon icon,
                    std::string_view label, Tone tone) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(label)});
    point_when_hovered(r);
    const ToneLook look = tone_look(kit.theme, tone);
    ImDrawList* dl = region_painter();
    fill(dl, rect, 6.0f, r.hovered ? look.fill_hovered : look.fill);
    const Color32 ink = r.hovered ? look.label_hovered : look.label;
    const float icon_space = icon.present() ? 22.0f : 0.0f;
    GalleyPtr text = face_text(kit, label, 13.0f, look.weight, ink,
                               rect.GetWidth() - 12.0f - icon_space);
    const float cy = rect.GetCenter().y;
    const float left = rect.GetCenter().x - (icon_space + width_of(text)) * 0.5f;
    if (icon.present()) kit_icon(kit.theme, dl, icon, centred({left + 7.0f, cy}, 14, 14), ink);
    draw_text(dl, text, {left + icon_space, cy - height_of(text) * 0.5f}, ink);
    return r;
}

bool dialog_action_button(const KitContext& kit, const ImRect& content, Id id, Icon icon,
                          std::string_view label) {
    const float w = width_of(face_text(kit, label, 13.0f, 600.0f, Color32::placeholder(), 400.0f));
    const ImRect rect(content.Max.x - (w + 50.0f), content.Max.y - 34.0f, content.Max.x,
                      content.Max.y - 2.0f);
    return kit_button(kit, rect, id, icon, label, Tone::Primary).clicked;
}

Response text_link_button(const KitContext& kit, Id id, std::string_view label, float left,
                          float centre_y) {
    const Theme& t = kit.theme;
    GalleyPtr probe = face_text(kit, label, 13.0f, 500.0f, t.text_faint, 300.0f);
    const ImRect rect(left, centre_y - 14.0f, left + width_of(probe) + 16.0f, centre_y + 14.0f);
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(label)});
    point_when_hovered(r);
    const Color32 ink = r.hovered ? t.text : t.text_faint;
    GalleyPtr text = face_text(kit, label, 13.0f, 500.0f, ink, 300.0f);
    draw_text(region_painter(), text, {left + 8.0f, centre_y - height_of(text) / 2}, ink);
    return r;
}

Response tool_button(const KitContext& kit, const ImRect& rect, Id id, Icon icon, bool on) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::CheckBox, .selected = on});
    point_when_hovered(r);
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    if (on)
        fill(dl, rect, 6.0f, r.hovered ? t.accent.scaled(0.3f) : t.accent_soft);
    else if (r.hovered)
        fill(dl, rect, 6.0f, t.hover);
    const Color32 ink = on ? t.accent : (r.hovered ? t.text : t.text_faint);
    kit_icon(t, dl, icon, centred(rect.GetCenter(), 14, 14), ink);
    return r;
}

Response round_icon_button(const KitContext& kit, Id id, Icon icon, bool on, ImVec2 c) {
    const ImRect rect = centred(c, 34, 34);
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button});
    point_when_hovered(r);
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    if (on)
        circle(dl, c, 17.0f, r.hovered ? t.accent.scaled(0.3f) : t.accent_soft);
    else if (r.hovered)
        circle(dl, c, 17.0f, t.hover);
    const Color32 ink = on ? t.accent : (r.hovered ? t.text : t.text_muted);
    kit_icon(t, dl, icon, centred(c, 16, 16), ink);
    return r;
}

bool dialog_close(const KitContext& kit, const ImRect& content, Id id) {
    const ImRect rect = centred({content.Max.x - 12.0f, content.Min.y + 14.0f}, 28, 28);
    return icon_button(kit.theme, rect, id, kit_icons::close).clicked;
}

Response star_toggle(const KitContext& kit, const ImRect& rect, Id id, bool on) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::CheckBox, .selected = on});
    point_when_hovered(r);
    const Theme& th = kit.theme;
    const float t = gui().animate_bool(id_with(id, "star"), on, 0.18f);
    const Color32 ink = on ? th.accent : (r.hovered ? th.text : th.text_faint);
    ImDrawList* dl = region_painter();
    if (r.hovered)
        circle(dl, rect.GetCenter(), std::min(rect.GetWidth(), rect.GetHeight()) / 2, th.hover);
    const float side = 14.0f * (1.0f + 1.2f * t * (1.0f - t));
    const ImRect box = centred(rect.GetCenter(), side, side);
    if (t < 1.0f) kit_icon(th, dl, kit_icons::star, box, ink);
    if (t > 0.0f) kit_icon(th, dl, kit_icons::star_on, box, ink.scaled(t));
    return r;
}

bool tick_box(const KitContext& kit, const ImRect& rect, Id id, bool& value) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::CheckBox, .selected = value});
    point_when_hovered(r);
    if (r.clicked) value = !value;
    const float t = gui().animate_bool(id, value, 0.1f);
    const Color32 border = r.hovered ? kit.theme.text_muted : kit.theme.text_faint;
    paint_checkbox(region_painter(), kit.theme, centred(rect.GetCenter(), 16, 16), border, t);
    return r.clicked;
}

void paint_checkbox(ImDrawList* dl, const Theme& theme, const ImRect& box, Color32 border, float t) {
    const float u = box.GetWidth() / 16.0f;
    const float radius = std::min(255.0f, std::max(2.0f, std::floor(4.0f * u)));
    fill(dl, box, radius, theme.accent.scaled(t));
    outline(dl, box, radius, std::max(1.0f, 1.4f * u), border.mix(theme.accent, t));
    if (t > 0.0f) {
        const Color32 tick = theme.on_accent.scaled(t);
        if (tick.a == 0) return;
        const ImVec2 c = box.GetCenter();
        const ImVec2 pts[3] = {{box.Min.x + 3.5f * u, c.y + 0.2f * u},
                               {c.x - 1.2f * u, box.Max.y - 4.0f * u},
                               {box.Max.x - 3.4f * u, box.Min.y + 4.2f * u}};
        dl->AddPolyline(pts, 3, tick.to_imgui(), ImDrawFlags_None, 1.8f * u);
    }
}

std::optional<std::size_t> segment_button(const KitContext& kit, const ImRect& rect, Id id,
                                       std::span<const Segment> segments, std::size_t selected) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    fill(dl, rect, 9.0f, t.hover);
    const float n = static_cast<float>(std::max<std::size_t>(segments.size(), 1));
    const float w = (rect.GetWidth() - 8.0f) / n;
    std::optional<std::size_t> result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const float x0 = rect.Min.x + 4.0f + static_cast<float>(i) * w;
        const ImRect seg(x0, rect.Min.y + 4.0f, x0 + w, rect.Max.y - 4.0f);
        Response r = interact(seg, id_with(id, static_cast<std::uint64_t>(i)), Sense::clicks());
        const bool on = i == selected;
        report_widget(r, {.role = AccessRole::RadioButton, .label = s.label, .selected = on});
        point_when_hovered(r);
        if (r.clicked && !on) result = i;
        if (on) {
            fill(dl, seg, 6.0f, t.raised);
            outline(dl, seg, 6.0f, 1.0f, t.border);
        }
        const Color32 label_ink = on ? t.heading : (r.hovered ? t.text : t.text_muted);
        const Color32 icon_ink = on ? t.accent : label_ink;
        const float icon_space = s.icon.present() ? 20.0f : 0.0f;
        GalleyPtr text = face_text(kit, s.label, 13.0f, 500.0f, label_ink, w - icon_space);
        const float cy = seg.GetCenter().y;
        const float left = seg.GetCenter().x - (icon_space + width_of(text)) / 2;
        if (s.icon.present()) kit_icon(t, dl, s.icon, centred({left + 7.0f, cy}, 14, 14), icon_ink);
        draw_text(dl, text, {left + icon_space, cy - height_of(text) / 2}, label_ink);
    }
    return result;
}

std::optional<std::size_t> segmented_choice(const KitContext& kit, const ImRect& rect, Id id,
                                            std::span<const std::string> labels,
                                            std::size_t selected) {
    std::vector<Segment> segments;
    segments.reserve(labels.size());
    for (const auto& l : labels) segments.push_back({kit_icons::none, l});
    return segment_button(kit, rect, id, segments, selected);
}

bool slider(const KitContext& kit, const ImRect& rect, Id id, float& value, float min, float max,
            float step) {
    const float before = value;
    Response r = interact(rect, id, Sense::click_and_drag());
    const ImVec2 c = rect.GetCenter();
    const float half = (rect.GetWidth() - 16.0f) / 2.0f;
    const ImRect track(c.x - half, c.y - 2.0f, c.x + half, c.y + 2.0f);
    if (r.dragged || r.pressed || r.clicked) {
        if (auto p = pointer_position())
            value = slider_value_at(p->x, track.Min.x, track.GetWidth(), min, max, step);
    }
    report_widget(r, {.role = AccessRole::Slider, .value = fmt::format("{}", value)});
    point_when_hovered(r);
    const Theme& t = kit.theme;
    const float fraction = min < max ? (value - min) / (max - min) : 0.0f;
    const float knob_x = track.Min.x + track.GetWidth() * fraction;
    ImDrawList* dl = region_painter();
    fill(dl, track, 2.0f, t.active);
    fill(dl, ImRect(track.Min, ImVec2(knob_x, track.Max.y)), 2.0f, t.accent);
    const float radius = r.hovered || r.dragged ? 8.0f : 7.0f;
    circle(dl, {knob_x, c.y}, radius, t.raised);
    ring(dl, {knob_x, c.y}, radius, 1.5f, t.accent);
    return value != before;
}

ImRect chip_button(const KitContext& kit, float left, float cy, std::string_view label, Icon icon,
                 Tone tone) {
    const Theme& t = kit.theme;
    Color32 bg, ink;
    switch (tone) {
        case Tone::Plain: bg = t.hover; ink = t.text_muted; break;
        case Tone::Soft: bg = t.accent_soft; ink = t.accent; break;
        case Tone::Primary: bg = t.accent; ink = t.on_accent; break;
        case Tone::Danger: bg = t.danger.scaled(0.16f); ink = t.danger; break;
        default: bg = t.tag_bg; ink = t.tag; break;
    }
    GalleyPtr text = face_text(kit, label, 11.5f, 560.0f, ink, 300.0f);
    const float extra = icon.present() ? 16.0f : 0.0f;
    const ImRect chip(left, cy - 10.0f, left + width_of(text) + 16.0f + extra, cy + 10.0f);
    ImDrawList* dl = region_painter();
    fill(dl, chip, 9.0f, bg);
    float x = left + 8.0f;
    if (icon.present()) {
        kit_icon(t, dl, icon, centred({left + 14.0f, cy}, 12, 12), ink);
        x = left + 24.0f;
    }
    draw_text(dl, text, {x, cy - height_of(text) / 2}, ink);
    return chip;
}

void dialog_heading(const KitContext& kit, std::string_view title,
                    std::optional<std::string_view> subtitle, float x, float y, float wrap) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    GalleyPtr head = face_text(kit, title, 18.0f, 660.0f, t.heading, wrap);
    draw_text(dl, head, {x, y}, t.heading);
    if (subtitle) {
        GalleyPtr sub = face_text(kit, *subtitle, 12.5f, 450.0f, t.text_faint, wrap);
        draw_text(dl, sub, {x, y + height_of(head) + 2.0f}, t.text_faint);
    }
}

}  // namespace tavrik
