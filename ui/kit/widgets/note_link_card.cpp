#include "ui/kit/widgets/note_link_card.h"

#include <algorithm>

#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

NoteCardResponse note_link_row(NoteCard card) {
    const KitContext& kit = card.kit;
    const Theme& t = kit.theme;
    const float w = available_width();
    std::vector<GalleyPtr> chips;
    float chip_total = 0.0f;
    for (const CardChip& c : card.chips) {
        chips.push_back(face_text(kit, c.text, 11.5f, 600.0f, c.color, 80.0f));
        chip_total += width_of(chips.back()) + 8.0f;
    }
    const Color32 title_ink = card.title_color.value_or(t.heading);
    const Color32 subtitle_ink = card.subtitle_color.value_or(t.text_faint);
    GalleyPtr title = face_text(kit, card.title, 13.5f, 600.0f, title_ink, w - 20.0f - 22.0f - chip_total);
    GalleyPtr subtitle =
        card.subtitle ? face_text(kit, *card.subtitle, 11.5f, 450.0f, subtitle_ink, w - 42.0f) : nullptr;
    const float s = subtitle ? height_of(subtitle) + 1.0f : 0.0f;
    const bool has_action = card.action_icon.present();
    std::vector<GalleyPtr> lines;
    for (const CardLine& l : card.lines) {
        std::vector<TextSpan> spans = l.spans;
        lines.push_back(text_galley(kit, spans, std::max<std::size_t>(card.line_rows, 1), 12.5f,
                                    w - 30.0f - (has_action ? 24.0f : 0.0f)));
    }
    const float gap = card.lines_clickable ? 10.0f : 8.0f;
    float block = 0.0f;
    if (!lines.empty()) {
        for (const auto& g : lines) block += height_of(g);
        block += gap * static_cast<float>(lines.size() - 1) + 13.0f;
    }
    const float height = height_of(title) + s + block + 18.0f;
    // Sensed after its lines and actions, so that they keep their own hover and clicks.
    const ImRect rect = allocate_rect(w, height);
    const bool over = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) &&
                      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImDrawList* dl = region_painter();
    // Fills go to the lower channel, so line highlights sit under what the lines draw.
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 0);
    fill(dl, rect, 9.0f, over || card.current ? t.hover : t.hover.scaled(0.45f));
    splitter.SetCurrentChannel(dl, 1);
    const float left = rect.Min.x, top = rect.Min.y;
    kit_icon(t, dl, card.icon, centred({left + 17.0f, top + 10.0f + height_of(title) / 2}, 14, 14),
             card.icon_tint.value_or(t.text_muted));
    draw_text(dl, title, {left + 32.0f, top + 10.0f}, title_ink);
    float x = rect.Max.x - 10.0f;
    for (std::size_t i = chips.size(); i-- > 0;) {
        x -= width_of(chips[i]);
        draw_text(dl, chips[i], {x, top + 10.0f + (height_of(title) - height_of(chips[i])) / 2},
                  card.chips[i].color);
        x -= 8.0f;
    }
    if (subtitle) draw_text(dl, subtitle, {left + 32.0f, top + 10.0f + height_of(title) + 1.0f}, subtitle_ink);

    NoteCardResponse out;
    float y = top + 10.0f + height_of(title) + 1.0f + (subtitle ? height_of(subtitle) : 0.0f) + 7.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float lh = height_of(lines[i]);
        const ImRect area(left + 6.0f, y - 3.0f, rect.Max.x - 6.0f, y + lh + 3.0f);
        bool hovered = false;
        if (has_action || card.lines_clickable)
            hovered = ImGui::IsMouseHoveringRect(area.Min, area.Max) &&
                      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        if (has_action && hovered) {
            const Id act = id_with(id_with(card.id, "act"), static_cast<std::uint64_t>(i));
            Response a = icon_button(t, centred({rect.Max.x - 18.0f, y + std::min(lh, 18.0f) / 2}, 20, 20), act,
                                     card.action_icon);
            hover_tip(kit, a, card.action_label);
            if (a.clicked) out.action = i;
        }
        if (card.lines_clickable) {
            Response r = interact(area, id_with(id_with(card.id, "line"), static_cast<std::uint64_t>(i)),
                                      Sense::clicks());
            std::string text;
            for (const TextSpan& sp : card.lines[i].spans) text += sp.text;
            report_widget(r, {.role = AccessRole::Button, .label = text});
            if (r.hovered) {
                splitter.SetCurrentChannel(dl, 0);
                fill(dl, area, 6.0f, t.raised);
                splitter.SetCurrentChannel(dl, 1);
                gui().set_cursor(CursorIcon::PointingHand);
            }
            if (r.clicked) out.line = i;
        }
        const float scale = hovered ? 0.9f : (card.lines_clickable ? 0.45f : 0.8f);
        fill(dl, ImRect(left + 10.0f, y, left + 12.0f, y + lh), 1.0f, card.lines[i].bar.scaled(scale));
        draw_text(dl, lines[i], {left + 20.0f, y}, t.text_muted);
        y += lh + gap;
    }
    splitter.Merge(dl);
    Response r = interact(rect, card.id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = card.title});
    if (card.tooltip) hover_tip(kit, r, *card.tooltip);
    out.clicked = r.clicked && !out.line && !out.action;
    return out;
}

}  // namespace tavrik
