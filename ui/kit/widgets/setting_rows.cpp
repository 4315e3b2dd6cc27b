#include "ui/kit/widgets/setting_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

namespace {

// The id made from a word and a row's title.
Id titled_id(std::string_view word, std::string_view title) { return id_with(make_id(word), title); }

// Channel by channel toward `to`, rounded to the nearest value (the switch track blends so).
Color32 mix_rounded(Color32 a, Color32 b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        const float v = std::round(static_cast<float>(x) + (static_cast<float>(y) - x) * t);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// A row's description: plain text, with the parts between backticks as inline code.
GalleyPtr description_text(const KitContext& kit, std::string_view text, float wrap) {
    const Theme& t = kit.theme;
    if (text.find('`') == std::string_view::npos) return plain_text(text, 12.5f, t.text_faint, wrap);
    std::vector<TextSpan> spans;
    bool code = false;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t tick = text.find('`', at);
        // An opening backtick without its closing one is shown as written.
        if (!code && tick != std::string_view::npos && text.find('`', tick + 1) == std::string_view::npos)
            tick = std::string_view::npos;
        const std::string_view part = text.substr(at, tick == std::string_view::npos ? text.size() - at : tick - at);
        if (!part.empty())
            spans.push_back({.text = part, .color = code ? t.code_text : t.text_faint,
                             .background = code ? t.code_bg : Color32::transparent(), .monospace = code});
        if (tick == std::string_view::npos) break;
        code = !code;
        at = tick + 1;
    }
    return text_galley(kit, spans, unlimited_rows, 12.5f, wrap);
}

}  // namespace

ImRect setting_row(const KitContext& kit, Icon icon, std::string_view title,
                   std::optional<std::string_view> description, float control_width) {
    const Theme& t = kit.theme;
    const float w = available_width();
    const float wrap = setting_row_wrap(w, control_width);
    GalleyPtr head = face_text(kit, title, 14.0f, 500.0f, t.text, wrap);
    GalleyPtr desc = description ? description_text(kit, *description, wrap) : nullptr;
    const float text_h = height_of(head) + (desc ? height_of(desc) + 3.0f : 0.0f);
    Response row = allocate_hover(w, std::max(text_h + 24.0f, 60.0f));
    const ImRect& r = row.rect;
    ImDrawList* dl = region_painter();
    line(dl, {r.Min.x, r.Max.y - 0.5f}, {r.Max.x, r.Max.y - 0.5f}, 1.0f, t.border);
    const float cy = r.GetCenter().y;
    const ImRect tile(r.Min.x, cy - 16.0f, r.Min.x + 32.0f, cy + 16.0f);
    fill(dl, tile, 9.0f, t.hover);
    kit_icon(t, dl, icon, tile, t.text_muted);
    const float top = cy - text_h / 2;
    draw_text(dl, head, {r.Min.x + 46.0f, top}, t.text);
    if (desc) draw_text(dl, desc, {r.Min.x + 46.0f, top + height_of(head) + 3.0f}, t.text_faint);
    const ImRect control(r.Max.x - control_width, r.Min.y, r.Max.x, r.Max.y);
    set_row_name(control, title, description.value_or(""));
    return control;
}

bool toggle_switch(const KitContext& kit, const ImRect& rect, Id id, bool& value) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::CheckBox, .selected = value});
    point_when_hovered(r);
    const bool changed = r.clicked;
    if (changed) value = !value;
    const Theme& th = kit.theme;
    const float t = gui().animate_bool(id, value);
    const ImRect track = centred(rect.GetCenter(), 36, 20);
    ImDrawList* dl = region_painter();
    fill(dl, track, 9.0f, mix_rounded(th.active, th.accent, t));
    const Color32 thumb = th.dark ? th.text_muted.mix(th.heading, t) : th.raised;
    circle(dl, {track.Min.x + 10.0f + 16.0f * t, track.GetCenter().y}, 7.5f, thumb);
    return changed;
}

bool switch_row(const KitContext& kit, Icon icon, std::string_view title,
                std::optional<std::string_view> description, bool& value) {
    const ImRect c = setting_row(kit, icon, title, description, 160.0f);
    const ImRect sw = centred({c.Max.x - 22.0f, c.GetCenter().y}, 44, 28);
    return toggle_switch(kit, sw, titled_id("switch-row", title), value);
}

bool stepper(const KitContext& kit, const ImRect& rect, Id id, float& value, std::string_view unit,
             float step, float min, float max) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    const ImRect pill = centred(rect.GetCenter(), 132, 30);
    fill(dl, pill, 9.0f, t.hover);
    const float before = value;
    const float cy = pill.GetCenter().y;
    struct Side {
        int direction;
        const char* label;
        float x;
        Icon icon;
    } sides[] = {{-1, "Less", pill.Min.x + 17.0f, kit_icons::minus},
                 {+1, "More", pill.Max.x - 17.0f, kit_icons::plus}};
    for (const Side& s : sides) {
        const ImRect button = centred({s.x, cy}, 26, 24);
        Response r = interact(button, id_with(id, static_cast<std::uint64_t>(s.direction + 1)),
                              Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = s.label});
        point_when_hovered(r);
        if (r.hovered) fill(dl, button, 6.0f, t.active);
        kit_icon(t, dl, s.icon, centred({s.x, cy}, 14, 14), r.hovered ? t.heading : t.text_muted);
        if (r.clicked) value = stepper_step(value, s.direction, step, min, max);
    }
    GalleyPtr text = face_text(kit, stepper_text(value, step, unit), 13.5f, 550.0f, t.heading, 80.0f);
    const ImVec2 c = pill.GetCenter();
    draw_text(dl, text, {c.x - width_of(text) / 2, c.y - height_of(text) / 2}, t.heading);
    return value != before;
}

bool stepper_row(const KitContext& kit, Icon icon, std::string_view title,
                 std::optional<std::string_view> description, float& value, std::string_view unit,
                 float step, float min, float max) {
    ImRect c = setting_row(kit, icon, title, description, 160.0f);
    c.Min.x += 10.0f;
    c.Max.x += 10.0f;
    return stepper(kit, c, titled_id("stepper-row", title), value, unit, step, min, max);
}

bool button_row(const KitContext& kit, Icon icon, std::string_view title,
                std::optional<std::string_view> description, std::string_view button_label) {
    const float label_w =
        width_of(face_text(kit, button_label, 13.0f, 600.0f, Color32::placeholder(), 400.0f));
    const float b = std::max(label_w + 28.0f, 96.0f);
    const ImRect c = setting_row(kit, icon, title, description, b);
    const float cy = c.GetCenter().y;
    const ImRect rect(c.Max.x - b, cy - 15.0f, c.Max.x, cy + 15.0f);
    return kit_button(kit, rect, titled_id("button-row", title), kit_icons::none, button_label,
                      Tone::Plain)
        .clicked;
}

ImRect form_label_row(const KitContext& kit, const ImRect& area, std::string_view label, float y,
                      float control_width) {
    const float wrap = std::max(area.GetWidth() - control_width - 16.0f, 80.0f);
    GalleyPtr text = face_text(kit, label, 13.0f, 500.0f, kit.theme.text, wrap);
    draw_text(region_painter(), text, {area.Min.x, y + 6.0f}, kit.theme.text);
    const ImRect control(area.Max.x - control_width, y, area.Max.x, y + 30.0f);
    set_row_name(control, label, "");
    return control;
}

void fact_row(const KitContext& kit, Icon icon, std::string_view label, std::string_view value) {
    const Theme& t = kit.theme;
    const float w = available_width();
    Response row = allocate_hover(w, 24.0f);
    const ImRect& r = row.rect;
    const float cy = r.GetCenter().y;
    ImDrawList* dl = region_painter();
    float x = r.Min.x;
    if (icon.present()) {
        kit_icon(t, dl, icon, centred({r.Min.x + 7.0f, cy}, 14, 14), t.text_faint);
        x = r.Min.x + 22.0f;
    }
    GalleyPtr v = face_text(kit, value, 12.0f, 550.0f, t.text, 0.62f * w);
    draw_text(dl, v, {r.Max.x - width_of(v), cy - height_of(v) / 2}, t.text);
    GalleyPtr l = face_text(kit, label, 12.0f, 450.0f, t.text_muted,
                            std::max(r.Max.x - x - width_of(v) - 10.0f, 20.0f));
    draw_text(dl, l, {x, cy - height_of(l) / 2}, t.text_muted);
}

void alert_block(const KitContext& kit, std::string_view text, Color32 color) {
    const float w = available_width();
    GalleyPtr msg = plain_text(text, 13.0f, kit.theme.text, std::max(w - 44.0f, 60.0f));
    Response row = allocate_hover(w, height_of(msg) + 20.0f);
    const ImRect& r = row.rect;
    ImDrawList* dl = region_painter();
    fill(dl, r, 6.0f, color.scaled(0.08f));
    fill(dl, ImRect(r.Min.x, r.Min.y, r.Min.x + 2.0f, r.Max.y), 1.0f, color);
    kit_icon(kit.theme, dl, kit_icons::alert, centred({r.Min.x + 19.0f, r.Min.y + 19.0f}, 14, 14),
             color);
    draw_text(dl, msg, {r.Min.x + 34.0f, r.Min.y + 10.0f}, kit.theme.text);
}

ImRect item_header(const KitContext& kit, Icon icon, std::string_view text,
                   std::span<const HeaderChip> chips, float trailing_width) {
    const Theme& t = kit.theme;
    const float w = available_width();
    GalleyPtr body = plain_text(text, 13.5f, t.text, std::max(w - 64.0f - trailing_width - 16.0f, 120.0f));
    const float k = height_of(body) + (chips.empty() ? 0.0f : 28.0f);
    const float h = std::max(k, 48.0f);
    Response row = allocate_hover(w, h + 18.0f);
    const ImRect& r = row.rect;
    ImDrawList* dl = region_painter();
    icon_tile(kit, dl, ImRect(r.Min.x, r.Min.y + h / 2 - 24.0f, r.Min.x + 48.0f, r.Min.y + h / 2 + 24.0f),
              icon, t.accent);
    const float text_top = r.Min.y + h / 2 - k / 2;
    draw_text(dl, body, {r.Min.x + 64.0f, text_top}, t.text);
    float x = r.Min.x + 64.0f;
    const float chip_cy = text_top + height_of(body) + 18.0f;
    for (const HeaderChip& chip : chips) {
        const ImRect placed = chip_button(kit, x, chip_cy, chip.label, chip.icon, chip.tone);
        x = placed.Max.x + 6.0f;
    }
    return ImRect(r.Min.x + w - trailing_width, r.Min.y, r.Min.x + w, r.Min.y + h);
}

}  // namespace tavrik
