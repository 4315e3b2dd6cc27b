#include "ui/shell/sidebar/sidebar_panel.h"

#include <algorithm>
#include <array>

#include "core/vault/note_path.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/empty_vault.h"
#include "ui/shell/sidebar/sidebar_sections.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/shell/sidebar/vault_switcher.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

void vault_popover(const ImRect& entry, SidebarState& state, const SidebarContext& ctx,
                   std::vector<SidebarAction>& actions) {
    const KitContext kit = ctx.kit();
    const ImVec2 pos(entry.Min.x, entry.Max.y + 6.0f);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(ImVec2(280.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::Begin("vault-popover", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* dl = window->DrawList;
    const ImRect card = window->Rect();
    dl->PushClipRectFullScreen();
    paint_card(kit.theme, dl, card, 12.0f, kit.theme.raised.opaque(), 2);
    dl->PopClipRect();
    remember_area_rect(make_id("vault-popover"), card);
    VaultSwitcherInput input;
    if (ctx.vault_root) input.open = OpenVaultView{*ctx.vault_root, ctx.on_disk, ctx.tree, ctx.remote};
    input.recent = ctx.recent_vaults;
    bool close = false;
    vault_switcher(kit, input, actions, close);
    ImGui::End();
    ImGui::PopStyleVar(3);
    const auto pressed = pointer_pressed_at();
    const bool outside = pressed && !card.Contains(*pressed) && !entry.Contains(*pressed);
    if (close || outside || key_pressed(Key::Escape)) state.vault_popover_open = false;
}

}  // namespace

Color32 sidebar_fill(const Theme& theme, const float* opacity) {
    Color32 c = theme_color_by_key(theme, "sidebar").value_or(theme.bg);
    if (opacity && *opacity < 1.0f) c = c.scaled(std::max(*opacity, 0.0f));
    return c;
}

void sidebar_tree_keys(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    if (!state.selected) return;
    GuiContext& g = gui();
    const bool del = g.consume_key(Key::Delete);
    const bool back = g.consume_key(Key::Backspace);
    const bool back_cmd = g.consume_key(Key::Backspace, Modifiers::ctrl_only());
    const bool enter = g.consume_key(Key::Enter);
    const bool escape = g.consume_key(Key::Escape);
    if (del || back || back_cmd) {
        if (state.multi.size() >= 2)
            actions.push_back(sidebar_action::ConfirmDeleteMany{selection_in_view_order(state, ctx)});
        else
            actions.push_back(sidebar_action::ConfirmDelete{*state.selected});
        return;
    }
    if (enter && is_note_path(*state.selected) && state.multi.size() <= 1) {
        actions.push_back(sidebar_action::Open{*state.selected, true});
        return;
    }
    if (escape) {
        if (state.multi.size() >= 2) {
            state.multi.clear();
        } else {
            state.selected.reset();
            g.surrender_focus(sidebar_tree_keys_id());
        }
    }
}

void sidebar_panel(const ImRect& rect, SidebarState& state, const SidebarContext& ctx,
                   std::vector<SidebarAction>& actions) {
    GuiContext& g = gui();
    const KitContext kit = ctx.kit();
    const Theme& t = kit.theme;
    const float left = rect.Min.x, right = rect.Max.x, top = rect.Min.y, bottom = rect.Max.y;
    ImDrawList* dl = region_painter();

    // 1. Background and edge.
    const auto* solid = g.memory().get<std::array<float, 5>>(backdrop_solid_id());
    fill(dl, rect, 0.0f, sidebar_fill(t, solid ? &(*solid)[0] : nullptr));
    line(dl, {right - 0.5f, top}, {right - 0.5f, bottom}, 1.0f, t.border);

    // 2. A press outside the sidebar clears the selection.
    const Id keys = sidebar_tree_keys_id();
    if (auto pressed = pointer_pressed_at(); pressed && !rect.Contains(*pressed)) {
        state.selected.reset();
        state.multi.clear();
        if (g.has_focus(keys)) g.surrender_focus(keys);
    }

    // 3. The tree's keys.
    g.register_focusable(keys);
    if (AccessNode* node = g.access_tree().node(keys, AccessRole::Group)) {
        node->rect = {left, top, right, bottom};
        node->label = "Notes";
    }
    if (state.selected && !state.rename_target && g.has_focus(keys)) {
        // Escape is the tree's own while it has a selection.
        g.lock_focus(keys, {.escape = true});
        sidebar_tree_keys(state, ctx, actions);
    }

    // 4. Header buttons.
    const float cy = top + 20.0f;
    const RegionLayout saved = save_layout();
    {
        Response hide = icon_button(t, centred({right - 22.0f, cy}, 24, 24), make_id("sb-hide"), builtin_icon_or_none("sidebar"));
        show_tooltip(kit, hide, "Hide sidebar");
        if (hide.clicked) actions.push_back(sidebar_action::HideSidebar{});
        const ImRect new_box = centred({right - 52.0f, cy}, 24, 24);
        Response add = icon_button(t, new_box, make_id("sb-new"), builtin_icon_or_none("new-note"));
        show_tooltip(kit, add, "New note");
        if (add.clicked) actions.push_back(sidebar_action::NewNote{});
        if (add.secondary_clicked) actions.push_back(sidebar_action::NewMenu{menu_point_or({new_box.Min.x, new_box.Max.y})});
        Response settings = icon_button(t, centred({right - 82.0f, cy}, 24, 24), make_id("sb-settings"), builtin_icon_or_none("settings"));
        show_tooltip(kit, settings, "Settings");
        if (settings.clicked) actions.push_back(sidebar_action::OpenSettings{});
    }

    // 5. The vault entry.
    const std::string label = ctx.vault_root ? vault_label(*ctx.vault_root) : std::string("No vault");
    const GalleyPtr name = face_text(kit, label, 14.0f, 620.0f, t.heading, std::max(20.0f, (right - left) - 174.0f));
    const float label_w = width_of(name);
    const ImRect entry(left + 9.0f, cy - 15.0f, left + 68.0f + label_w, cy + 15.0f);
    Response er = interact(entry, make_id("sb-vault"), Sense::clicks());
    report_widget(er, {.role = AccessRole::Button, .label = label});
    if (!state.vault_popover_open) show_tooltip(kit, er, "Switch vault");
    if (er.hovered || state.vault_popover_open) fill(dl, entry, 9.0f, t.hover);
    const ImRect badge(left + 14.0f, cy - 12.0f, left + 38.0f, cy + 12.0f);
    fill(dl, badge, 6.0f, t.accent);
    const GalleyPtr letter = face_text(kit, "t", 16.0f, 760.0f, t.bg, 40.0f);
    draw_text(dl, letter, {badge.GetCenter().x - width_of(letter) / 2, badge.GetCenter().y - 1.0f - height_of(letter) / 2},
              t.bg);
    draw_text(dl, name, {left + 47.0f, cy - height_of(name) / 2}, t.heading);
    kit_icon(t, dl, Icon{icon_chevron_down, 0}, centred({left + 58.0f + label_w, cy + 1.0f}, 12, 12),
             state.vault_popover_open ? t.text : t.text_faint);
    if (er.clicked) state.vault_popover_open = !state.vault_popover_open;
    restore_layout(saved);

    // 6. The vault popover.
    if (state.vault_popover_open) vault_popover(entry, state, ctx, actions);

    // 7. The scrolled sections, or the empty-vault state.
    if (!ctx.items().empty()) {
        const ImRect room(left, top + 50.0f, right - 1.0f, bottom);
        child_region(room, make_id("tree"), {.scroll_y = true}, [&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            sidebar_sections(room, state, ctx, actions);
            ImGui::PopStyleVar();
            // A right click on the room below the rows opens the Notes section's menu.
            if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
                ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && !ImGui::IsAnyItemHovered())
                actions.push_back(sidebar_action::SectionMenu{"notes", menu_point_or(room.Min)});
        });
    } else {
        empty_vault_state(rect, ctx, actions);
    }
}

bool sidebar_resize_edge(const ImRect& rect, SidebarState& state, const Theme& theme) {
    const RegionLayout saved = save_layout();
    const Response r = resize_grip(make_id("sidebar-resize"), theme, rect.Max.x, rect.Min.y + 40.0f, rect.Max.y);
    restore_layout(saved);
    if (r.dragged) state.width = clamp_sidebar_width(state.width + r.drag_delta.x);
    return r.drag_stopped;
}

}  // namespace tavrik
