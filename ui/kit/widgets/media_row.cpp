#include "ui/kit/widgets/media_row.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

struct PdfButtons {
    bool arrows = false;
    ImRect prev, next, open;
    bool prev_enabled = false, next_enabled = false;
};

PdfButtons pdf_buttons(const PdfPageBarView& v) {
    const ImRect& b = v.bar;
    const float mid = (b.Min.y + b.Max.y) / 2;
    PdfButtons out;
    out.arrows = v.show_pager && v.page_count > 1;
    out.prev = ImRect(b.Min.x + 6.0f, mid - 12.0f, b.Min.x + 30.0f, mid + 12.0f);
    out.next = ImRect(b.Min.x + 32.0f, mid - 12.0f, b.Min.x + 56.0f, mid + 12.0f);
    out.open = ImRect(b.Max.x - 78.0f, mid - 12.0f, b.Max.x - 6.0f, mid + 12.0f);
    out.prev_enabled = out.arrows && v.page > 0;
    out.next_enabled = out.arrows && v.page + 1 < v.page_count;
    return out;
}

bool within(const ImRect& r, ImVec2 p) { return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y; }

Color32 dimmed(Color32 c) {
    auto ch = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.6f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace

bool action_row(const KitContext& kit, const ImRect& rect, Id id, Icon icon, std::string_view title,
                std::string_view subline, const std::optional<RowButton>& button) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    const float mid = rect.GetCenter().y;
    fill(dl, rect, 9.0f, t.code_bg);
    outline(dl, rect, 9.0f, 1.0f, t.border);
    const ImRect tile = centred({rect.Min.x + 32.0f, mid}, 34, 34);
    icon_tile(kit, dl, tile, icon, button ? std::optional<Color32>(t.accent) : std::nullopt);
    float text_end = rect.Max.x - 16.0f;
    bool clicked = false;
    if (button) {
        const float label_w =
            width_of(face_text(kit, button->label, 13.0f, 600.0f, Color32::placeholder(), 400.0f));
        const float w = std::min(label_w + 50.0f, 0.55f * rect.GetWidth());
        const ImRect b(rect.Max.x - 14.0f - w, mid - 15.0f, rect.Max.x - 14.0f, mid + 15.0f);
        clicked = kit_button(kit, b, id_with(id, "action"), button->icon, button->label, Tone::Soft).clicked;
        text_end = b.Min.x - 12.0f;
    }
    const float x = rect.Min.x + 63.0f;
    const float wrap = std::max(20.0f, text_end - x);
    GalleyPtr head = face_text(kit, title, 13.5f, 600.0f, t.text, wrap);
    GalleyPtr sub = face_text(kit, subline, 12.0f, 450.0f, t.text_faint, wrap);
    const float top = mid - (height_of(head) + 2.0f + height_of(sub)) / 2;
    draw_text(dl, head, {x, top}, t.text);
    draw_text(dl, sub, {x, top + height_of(head) + 2.0f}, t.text_faint);
    return clicked;
}

void pdf_page_bar(const PdfPageBarView& v, ImDrawList* dl, const KitContext& kit, PointerAt pointer) {
    const Theme& t = kit.theme;
    const ImRect& b = v.bar;
    const float mid = (b.Min.y + b.Max.y) / 2;
    line(dl, b.Min, {b.Max.x, b.Min.y}, 1.0f, t.border);
    const PdfButtons pb = pdf_buttons(v);
    auto look = [&](const ImRect& r, bool enabled) {
        if (!enabled) return dimmed(t.text_faint);
        if (pointer.inside(r)) {
            fill(dl, r, 6.0f, t.hover);
            return t.text;
        }
        return t.text_muted;
    };
    if (pb.arrows) {
        kit_icon(t, dl, kit_icons::arrow_left, centred(pb.prev.GetCenter(), 14, 14), look(pb.prev, pb.prev_enabled));
        kit_icon(t, dl, kit_icons::arrow_right, centred(pb.next.GetCenter(), 14, 14), look(pb.next, pb.next_enabled));
    }
    const Color32 open_ink = look(pb.open, true);
    GalleyPtr open = face_text(kit, "Open", 13.0f, 400.0f, open_ink, 200.0f);
    const float pair = width_of(open) + 20.0f;
    const float start = pb.open.GetCenter().x - pair / 2;
    kit_icon(t, dl, kit_icons::reveal, centred({start + 7.0f, mid}, 14, 14), open_ink);
    draw_text(dl, open, {start + 20.0f, mid - height_of(open) / 2}, open_ink);
    if (v.show_pager) {
        GalleyPtr label = face_text(kit, fmt::format("Page {} of {}", v.page + 1, v.page_count), 12.5f, 400.0f,
                                    t.text_muted, 400.0f);
        draw_text(dl, label, {b.Min.x + (pb.arrows ? 66.0f : 14.0f), mid - height_of(label) / 2}, t.text_muted);
    }
}

int pdf_page_bar_hit(const PdfPageBarView& v, ImVec2 p) {
    const PdfButtons pb = pdf_buttons(v);
    if (pb.prev_enabled && within(pb.prev, p)) return 0;
    if (pb.next_enabled && within(pb.next, p)) return 1;
    if (within(pb.open, p)) return 2;
    return -1;
}

void embed_corner_button(const ImRect& rect, ImDrawList* dl, const Theme& t, PointerAt pointer) {
    const bool hovered = pointer.inside(rect);
    fill(dl, rect, 6.0f, t.raised);
    if (hovered) fill(dl, rect, 6.0f, t.hover);
    outline(dl, rect, 6.0f, 1.0f, t.border);
    kit_icon(t, dl, kit_icons::fit_out, centred(rect.GetCenter(), 14, 14), hovered ? t.text : t.text_muted);
}

void table_grip(ImDrawList* dl, const Theme& t, const ImRect& rect, bool hovered, bool column) {
    fill(dl, rect, 4.0f, hovered ? t.hover : t.raised);
    outline(dl, rect, 4.0f, 1.0f, t.border);
    const Color32 dot = hovered ? t.text_muted : t.text_faint;
    const ImVec2 c = rect.GetCenter();
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 3; ++b) {
            const float across = a == 0 ? -1.75f : 1.75f;
            const float along = -3.5f + 3.5f * static_cast<float>(b);
            circle(dl, column ? ImVec2(c.x + along, c.y + across) : ImVec2(c.x + across, c.y + along), 1.1f, dot);
        }
}

}  // namespace tavrik
