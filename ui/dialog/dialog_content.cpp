#include "ui/dialog/dialog_content.h"

#include <cmath>
#include <string>

#include "ui/gui/gui_context.h"
#include "ui/gui/region.h"
#include "ui/kit/kit_text.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/kit_support.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/list_rows.h"
#include "ui/widgets/placed_panels.h"

namespace tavrik {
namespace {

constexpr float item_row_height = 30.0f;

Id extra_height_id(std::string_view title) {
    return id_with(make_id("dialog-body"), title);
}

void item_rows(const KitContext& kit, std::span<const DialogItem> items) {
    const Theme& t = kit.theme;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (skip_if_hidden(item_row_height)) continue;
        const ImRect row = allocate_rect(available_width(), item_row_height);
        ImDrawList* dl = region_painter();
        float right = row.Max.x - 4.0f;
        if (!items[i].tag.empty()) {
            const Tone tone = items[i].tag_style <= static_cast<std::uint8_t>(Tone::Tag)
                                  ? static_cast<Tone>(items[i].tag_style)
                                  : Tone::Plain;
            const float w =
                width_of(face_text(kit, items[i].tag, 11.5f, 560.0f, t.text, 300.0f)) + 16.0f;
            tone_chip(kit, right - w, row.GetCenter().y, items[i].tag, Icon{}, tone);
            right -= w + 8.0f;
        }
        GalleyPtr label = face_text(kit, items[i].label, 13.0f, 450.0f, t.text,
                                    std::max(right - row.Min.x - 4.0f, 20.0f));
        draw_text(dl, label, {row.Min.x + 4.0f, row.GetCenter().y - height_of(label) / 2.0f},
                  t.text);
    }
}

void body_parts(const KitContext& kit, const DialogView& view, const DialogBodyPlan& plan,
                float width) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    if (!view.items.empty()) {
        if (view.items_heading) {
            allocate_rect(width, 6.0f);
            section_title(kit, *view.items_heading, 0.0f);
        } else {
            allocate_rect(width, 14.0f);
        }
        if (plan.scroll == DialogScroll::ListOnly) {
            const ImRect list = allocate_rect(width, plan.list_height);
            child_region(list, id_with(make_id("dialog-list"), view.title), {.scroll_y = true},
                         [&] { item_rows(kit, view.items); });
        } else {
            item_rows(kit, view.items);
        }
    }
    if (view.extra) {
        // The remembered height covers the 14-point gap above the content too.
        const float top = ImGui::GetCursorScreenPos().y;
        allocate_rect(width, 14.0f);
        ImGui::BeginGroup();
        view.extra();
        ImGui::EndGroup();
        const float drawn = std::max(ImGui::GetItemRectMax().y, top + 14.0f) - top;
        float& kept = g.memory().get_or_insert<float>(extra_height_id(view.title), 0.0f);
        if (std::fabs(kept - drawn) > 0.5f) {
            kept = drawn;
            g.request_repaint();
        }
    }
    if (view.error) {
        allocate_rect(width, 12.0f);
        GalleyPtr text =
            face_text(kit, *view.error, 13.0f, 450.0f, t.danger, std::max(60.0f, width - 44.0f));
        const ImRect box = allocate_rect(width, height_of(text) + 20.0f);
        ImDrawList* dl = region_painter();
        fill(dl, box, 8.0f, t.danger.scaled(0.12f));
        outline(dl, box, 8.0f, 1.0f, t.danger.scaled(0.35f));
        draw_text(dl, text, {box.Min.x + 12.0f, box.Min.y + 10.0f}, t.danger);
    }
    if (view.footnote) {
        allocate_rect(width, 12.0f);
        GalleyPtr text = dialog_text(kit, *view.footnote, 12.0f, 450.0f, t.text_faint, width);
        const ImRect at = allocate_rect(width, height_of(text));
        draw_text(region_painter(), text, at.Min, t.text_faint);
    }
}

}  // namespace

GalleyPtr dialog_text(const KitContext& kit, std::string_view text, float size, float weight,
                      Color32 colour, float wrap) {
    const TextSpan span{.text = text, .color = colour, .weight = weight};
    return text_galley(kit, std::span<const TextSpan>(&span, 1), unlimited_rows, size, wrap);
}

float dialog_list_height(std::span<const DialogItem> items) {
    return item_row_height * static_cast<float>(items.size());
}

float dialog_extra_height(std::string_view title) {
    const float* kept = gui().memory().get<float>(extra_height_id(title));
    return kept ? *kept : 0.0f;
}

void dialog_content(const KitContext& kit, const DialogView& view, const DialogBodyPlan& plan,
                    const ImRect& given) {
    // A child region of no height would take all the room left.
    const ImRect rect(given.Min, ImVec2(given.Max.x, std::max(given.Max.y, given.Min.y + 1.0f)));
    if (plan.scroll == DialogScroll::WholeBody) {
        const ImRect area(rect.Min.x - 6.0f, rect.Min.y, rect.Max.x + 6.0f, rect.Max.y);
        child_region(area, id_with(make_id("dialog-all"), view.title),
                     {.scroll_y = true, .padding = {6.0f, 0.0f}},
                     [&] { body_parts(kit, view, plan, rect.GetWidth()); });
        return;
    }
    placed_ui(rect, [&] { body_parts(kit, view, plan, rect.GetWidth()); });
}

}  // namespace tavrik
