#include "ui/shell/sidebar/section_header.h"

#include "shared/text_case.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

Id held_id() { return make_id("sidebar-held-heading"); }

struct BuiltinAction {
    std::string_view id;
    std::string_view icon;
    std::string_view tooltip;
};

BuiltinAction builtin_action(SectionActionKind kind) {
    switch (kind) {
        case SectionActionKind::NewNote: return {"new-note", "new-note", "New note"};
        case SectionActionKind::NewFolder: return {"new-folder", "new-folder", "New folder"};
        case SectionActionKind::NewCanvas: return {"new-canvas", "canvas", "New canvas"};
        case SectionActionKind::Collapse: return {"collapse", "minus", "Close every folder"};
    }
    return {};
}

}  // namespace

std::optional<std::string> held_heading() {
    if (auto* held = gui().memory().get<std::string>(held_id())) return *held;
    return std::nullopt;
}

void set_held_heading(std::string section_id) { gui().memory().insert<std::string>(held_id(), std::move(section_id)); }

void clear_held_heading() { gui().memory().remove<std::string>(held_id()); }

bool section_header(std::string_view title, std::string_view section_id,
                    std::optional<std::string_view> count, std::span<const SectionActionKind> kinds,
                    SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    const KitContext kit = ctx.kit();
    const Theme& t = kit.theme;
    const std::string id_text(section_id);
    const bool open = !state.collapsed_sections.contains(id_text);
    const Id row_id = sidebar_id("section-header", section_id);
    ImGui::SetNextItemAllowOverlap();
    Response row = allocate(available_width(), 26.0f, row_id, Sense::clicks());
    report_widget(row, {.role = AccessRole::Button, .label = std::string(title), .selected = open});
    point_when_hovered(row);
    const float left = row.rect.Min.x, right = row.rect.Max.x, cy = row.rect.GetCenter().y;
    const Color32 tint = row.hovered ? t.text_muted : t.text_faint;
    ImDrawList* dl = region_painter();
    kit_icon(t, dl, Icon{open ? icon_chevron_down : icon_chevron_right, 0}, centred({left + 16.0f, cy}, 10, 10),
             tint);
    const GalleyPtr heading = face_text(kit, upper_text(title), 11.0f, 600.0f, tint, row.rect.GetWidth() - 70.0f);
    draw_text(dl, heading, {left + 26.0f, cy - height_of(heading) / 2}, tint);
    if (count) {
        const GalleyPtr c = face_text(kit, *count, 10.5f, 500.0f, t.text_faint, 60.0f);
        draw_text(dl, c, {left + 32.0f + width_of(heading), cy - height_of(c) / 2}, t.text_faint);
    }
    if (row.secondary_clicked) {
        set_held_heading(id_text);
        actions.push_back(sidebar_action::SectionMenu{id_text, menu_point_or(row.rect.Min)});
    }

    bool on_button = false;
    const bool held = held_heading() == id_text;
    const bool over_row = ImGui::IsMouseHoveringRect(row.rect.Min, row.rect.Max, false) &&
                          pointer_position().has_value();
    if (held || over_row) {
        float x = right - 18.0f;
        for (SectionActionKind kind : kinds) {
            const BuiltinAction a = builtin_action(kind);
            const ImRect box = centred({x, cy}, 24, 24);
            Response b = icon_button(t, box, id_with(sidebar_id("section-action", section_id), a.id),
                                     builtin_icon(a.icon).value_or(Icon{}));
            show_tooltip(kit, b, a.tooltip);
            on_button = on_button || b.hovered;
            if (b.clicked) {
                switch (kind) {
                    case SectionActionKind::NewNote: actions.push_back(sidebar_action::NewNote{}); break;
                    case SectionActionKind::NewFolder: actions.push_back(sidebar_action::NewFolder{}); break;
                    case SectionActionKind::NewCanvas: actions.push_back(sidebar_action::NewCanvas{}); break;
                    case SectionActionKind::Collapse:
                        state.open_folders.clear();
                        actions.push_back(sidebar_action::SaveLayout{});
                        break;
                }
            }
            if (b.secondary_clicked && kind == SectionActionKind::NewNote) {
                set_held_heading(id_text);
                actions.push_back(sidebar_action::NewMenu{menu_point_or({box.Min.x, box.Max.y})});
            }
            x -= 26.0f;
        }
        int shown = 0;
        for (const PluginSectionAction& a : ctx.section_actions) {
            if (a.section_id != section_id) continue;
            if (shown++ == 4) break;
            const ImRect box = centred({x, cy}, 24, 24);
            Response b = icon_button(t, box, id_with(sidebar_id("section-action", section_id), a.texts.action),
                                     a.icon);
            if (a.card) show_item_card(kit, b, *a.card);
            else show_tooltip(kit, b, a.tooltip);
            on_button = on_button || b.hovered;
            if (b.clicked) actions.push_back(sidebar_action::SectionAction{a.texts});
            if (b.secondary_clicked) {
                set_held_heading(id_text);
                actions.push_back(sidebar_action::SectionActionMenu{a.texts, menu_point_or({box.Min.x, box.Max.y})});
            }
            x -= 26.0f;
        }
    }
    if (row.clicked && !on_button) {
        if (open)
            state.collapsed_sections.insert(id_text);
        else
            state.collapsed_sections.erase(id_text);
        actions.push_back(sidebar_action::SaveLayout{});
    }
    return open;
}

}  // namespace tavrik
