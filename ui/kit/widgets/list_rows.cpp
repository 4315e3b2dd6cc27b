#include "ui/kit/widgets/list_rows.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/morph_text.h"

namespace tavrik {

ListRowLook list_row_look(const ListRow& row, bool lit) {
    const Theme& t = row.kit.theme;
    ListRowLook look;
    if (row.danger) {
        if (lit) look.fill = t.danger.scaled(0.18f);
        look.label = t.danger;
        look.icon = t.danger;
        return look;
    }
    std::optional<Color32> lit_fill, selected_fill;
    switch (row.highlight_style) {
        case 0:
            lit_fill = t.hover;
            selected_fill = t.hover.scaled(0.55f);
            break;
        case 1:
            lit_fill = t.active;
            selected_fill = t.hover;
            break;
        default: break;
    }
    if (!row.selected) selected_fill.reset();
    look.fill = lit ? lit_fill : selected_fill;
    if (row.label_color)
        look.label = *row.label_color;
    else if (row.muted)
        look.label = t.text_faint;
    else
        look.label = lit || row.selected ? t.heading : t.text;
    if (row.muted)
        look.icon = t.text_faint;
    else if (row.icon_tint)
        look.icon = *row.icon_tint;
    else if (row.selected)
        look.icon = t.accent;
    else
        look.icon = lit ? t.text : t.text_muted;
    return look;
}

bool list_row(const ListRow& row, const ImRect& rect, const Response& response, Id row_id, bool lit) {
    (void)response;
    const Theme& t = row.kit.theme;
    const ListRowLook look = list_row_look(row, lit);
    ImDrawList* dl = region_painter();
    if (look.fill) fill(dl, rect, 6.0f, *look.fill);

    const float mid = rect.GetCenter().y;
    const ImVec2 lead_c(rect.Min.x + 16.0f, mid);
    float lead = 32.0f;
    switch (row.leading.kind) {
        case LeadingKind::Icon: kit_icon(t, dl, row.leading.icon, centred(lead_c, 16, 16), look.icon); break;
        case LeadingKind::Dot: circle(dl, lead_c, 7.0f, row.leading.dot); break;
        case LeadingKind::Ring: ring(dl, lead_c, 6.5f, 1.2f, t.text_faint); break;
        case LeadingKind::Blank: break;
        case LeadingKind::None: lead = 12.0f; break;
    }
    const float c = rect.GetWidth() - lead;
    const bool has_sub = row.subline.has_value();
    const float text_y = has_sub ? mid - 8.0f : mid;

    const RowText* detail = lit && row.hover_detail ? &*row.hover_detail
                                                     : (row.detail ? &*row.detail : nullptr);
    float d = 0.0f;
    Color32 detail_ink = t.text_faint;
    if (detail) {
        detail_ink = detail->color.value_or(t.text_faint);
        d = width_of(face_text(row.kit, detail->text, 12.0f, 450.0f, detail_ink,
                               std::max(c - 26.0f, 40.0f))) + 16.0f;
    }
    const float trail = row.trailing ? 28.0f : 0.0f;
    if (detail)
        morph_label({id_with(row_id, "detail"), detail->text, {rect.Max.x - 10.0f - trail, text_y}, 12.0f,
                     450.0f, detail_ink, std::max(d - 16.0f, 40.0f), true},
                    region_painter(), t, row.kit.face, lit);
    const float weight = row.bold ? 620.0f : (row.selected ? 560.0f : 450.0f);
    morph_label({id_with(row_id, "label"), row.label, {rect.Min.x + lead, text_y}, 13.5f, weight, look.label,
                 c - d - trail - 10.0f, false},
                region_painter(), t, row.kit.face, lit);
    if (has_sub)
        morph_label({id_with(row_id, "subline"), *row.subline, {rect.Min.x + lead, mid + 9.0f}, 11.5f, 450.0f,
                     t.text_faint, c - trail - 10.0f, false},
                    region_painter(), t, row.kit.face, lit);

    if (!row.trailing) return false;
    const RowTrailing& tr = *row.trailing;
    const ImRect button = centred({rect.Max.x - 16.0f, mid}, 24, 24);
    Response b = interact(button, id_with(row_id, "trailing"), Sense::clicks());
    report_widget(b, {.role = AccessRole::Button, .label = tr.hint});
    if (b.hovered) {
        fill(dl, button, 6.0f, t.hover);
        kit_icon(t, dl, tr.icon, centred(button.GetCenter(), 14, 14), t.heading);
        gui().set_cursor(CursorIcon::PointingHand);
    } else if (tr.on || lit) {
        kit_icon(t, dl, tr.icon, centred(button.GetCenter(), 14, 14), tr.on ? t.accent : t.text_faint);
    }
    if (!tr.hint.empty()) show_tooltip(row.kit, b, tr.hint);
    return b.clicked;
}

std::pair<Response, bool> menu_row(const ListRow& row) {
    const float h = row.subline ? 44.0f : 30.0f;
    const Id id = region_id(row.label);
    // The trailing button on the row keeps its own hover.
    if (row.trailing) ImGui::SetNextItemAllowOverlap();
    Response r = allocate(available_width(), h, id, row.disabled ? Sense::hover() : Sense::clicks());
    bool lit = false;
    if (!row.disabled) {
        std::optional<std::string> description;
        if (row.subline)
            description = std::string(*row.subline);
        else if (row.detail)
            description = row.detail->text;
        report_widget(r, {.role = AccessRole::Button, .label = std::string(row.label),
                          .selected = row.selected ? std::optional<bool>(true) : std::nullopt,
                          .description = description});
        lit = r.hovered;
        if (row.trailing)
            lit = ImGui::IsMouseHoveringRect(r.rect.Min, r.rect.Max) &&
                  ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    } else {
        r.clicked = false;
    }
    // Rows outside the visible area paint nothing: long lists stay cheap and within the
    // painter's vertex limit.
    if (!ImGui::IsRectVisible(r.rect.Min, r.rect.Max)) return {r, false};
    const bool trailing = list_row(row, r.rect, r, id, lit);
    if (r.hovered && !row.disabled) gui().set_cursor(CursorIcon::PointingHand);
    return {r, trailing};
}

ChipLayout layout_chips(const KitContext& kit, std::span<const ItemChip> chips, float width) {
    ChipLayout out;
    float x = 0.0f, y = 0.0f;
    for (const ItemChip& chip : chips) {
        const float w = width_of(face_text(kit, chip.label, 11.5f, 560.0f, Color32::placeholder(), 300.0f)) + 16.0f;
        if (x > 0.0f && x + w > width) {
            x = 0.0f;
            y += 26.0f;
        }
        out.positions.emplace_back(x, y);
        x += w + 6.0f;
    }
    out.height = chips.empty() ? 0.0f : y + 20.0f;
    return out;
}

Response item_row(const KitContext& kit, const ItemRow& row) {
    const Theme& t = kit.theme;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const bool first_in_region = window->DC.CursorPos.y <= window->DC.CursorStartPos.y + 4.5f;
    const float w = available_width();
    const float v = row.clickable ? 22.0f : 0.0f;
    GalleyPtr detail = row.detail ? face_text(kit, *row.detail, 12.0f, 450.0f, t.text_faint, 0.45f * w)
                                  : nullptr;
    const float detail_col = detail ? width_of(detail) + 16.0f : 0.0f;
    const float wrap = std::max(w - 42.0f - 14.0f - detail_col - v, 60.0f);
    GalleyPtr title = plain_text(row.title, 13.0f, t.text, wrap);
    const ChipLayout chips = layout_chips(kit, row.chips, wrap);
    const float k = height_of(title) + (row.chips.empty() ? 0.0f : chips.height + 8.0f);
    const float h = std::max(k + 20.0f, 40.0f);
    const Id id = region_id(row.title);
    // The chips' hint areas on the row keep their hover; they sense no clicks.
    if (row.clickable) ImGui::SetNextItemAllowOverlap();
    Response r = row.clickable ? allocate(w, h, id, Sense::clicks()) : allocate_hover(w, h);
    if (row.clickable) report_widget(r, {.role = AccessRole::Button, .label = std::string(row.title)});
    const ImRect& rect = r.rect;
    const float ct = rect.Min.y + (h - k) / 2;
    ImDrawList* dl = region_painter();
    if (!first_in_region)
        line(dl, {rect.Min.x + 42.0f, rect.Min.y}, {rect.Max.x - 14.0f, rect.Min.y}, 1.0f, t.border);
    if (row.clickable && r.hovered)
        fill(dl, ImRect(rect.Min.x + 5.0f, rect.Min.y + 2.0f, rect.Max.x - 5.0f, rect.Max.y - 2.0f), 6.0f, t.hover);
    kit_icon(t, dl, row.icon, centred({rect.Min.x + 21.0f, ct + 9.0f}, 16, 16), row.icon_tint);
    draw_text(dl, title, {rect.Min.x + 42.0f, ct}, t.text);
    if (detail)
        draw_text(dl, detail, {rect.Max.x - 14.0f - v - width_of(detail), ct + 9.0f - height_of(detail) / 2},
                  t.text_faint);
    for (std::size_t i = 0; i < row.chips.size(); ++i) {
        const ItemChip& chip = row.chips[i];
        const ImRect placed = chip_button(kit, rect.Min.x + 42.0f + chips.positions[i].x,
                                        ct + height_of(title) + 8.0f + chips.positions[i].y + 10.0f,
                                        chip.label, {}, chip.tone);
        if (chip.hint) {
            Response pill = interact(placed, id_with(id_with(id, "pill"), static_cast<std::uint64_t>(i)),
                                     Sense::hover());
            show_tooltip(kit, pill, *chip.hint);
        }
    }
    if (row.clickable) {
        kit_icon(t, dl, kit_icons::chevron_right, centred({rect.Max.x - 20.0f, ct + 9.0f}, 12, 12),
                 t.text_faint);
        point_when_hovered(r);
    }
    return r;
}

SelectionStep step_selection(std::size_t current, std::size_t count) {
    const bool up = consume_key_pressed(Key::ArrowUp);
    const bool down = consume_key_pressed(Key::ArrowDown);
    const bool enter = consume_key_pressed(Key::Enter);
    const bool escape = consume_key_pressed(Key::Escape);
    return step_selection_with(current, count, up, down, enter, escape);
}

bool skip_if_hidden(float height) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect rect(pos, ImVec2(pos.x + available_width(), pos.y + height));
    if (window->SkipItems || !ImGui::IsRectVisible(rect.Min, rect.Max)) {
        allocate_rect(rect.GetWidth(), height);
        return true;
    }
    return false;
}

}  // namespace tavrik
