#include "ui/shell/sidebar/section_items.h"

#include <algorithm>

#include "core/vault/path_compare.h"
#include "ui/shell/sidebar/row_look.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

using commands::ItemTarget;
using commands::SectionItem;
using commands::SectionRule;

bool rules_accept(std::span<const SectionRule> rules, const commands::DraggedItem& dragged, std::string_view section) {
    return std::any_of(rules.begin(), rules.end(),
                       [&](const SectionRule& r) { return commands::section_matches_path(r, dragged, section); });
}

bool is_dragged(const SidebarState& state, std::string_view section, std::string_view key) {
    if (!state.dragged_section_item) return false;
    const auto* item = std::get_if<commands::DraggedSectionItem>(&*state.dragged_section_item);
    return item && item->section_id == section && item->item_key == key;
}

}  // namespace

std::string group_key(std::string_view section_id, std::string_view item_key) {
    std::string key(section_id);
    key += '/';
    key += item_key;
    return key;
}

std::optional<ItemDropPosition> choose_item_drop(float f, bool expanded_group, bool beside, bool into) {
    using P = ItemDropPosition;
    auto middle = [&]() -> std::optional<P> {
        if (into) return P::Into;
        if (beside) return f < 0.5f ? P::Before : P::After;
        return std::nullopt;
    };
    if (f < 0.25f) {
        if (beside) return P::Before;
        if (into) return P::Into;
        return std::nullopt;
    }
    if (expanded_group) return middle();
    if (f >= 0.75f) {
        if (beside) return P::After;
        if (into) return P::Into;
        return std::nullopt;
    }
    return middle();
}

bool item_draggable(const SectionItem& item, const commands::PluginSection& section) {
    switch (item.drag_mode) {
        case commands::DragMode::Never: return false;
        case commands::DragMode::Always: return true;
        case commands::DragMode::Auto: break;
    }
    const bool same_section = std::any_of(section.rules.begin(), section.rules.end(), [](const SectionRule& r) {
        return r.kind == SectionRule::Kind::SameSection;
    });
    return same_section || item.target.kind == ItemTarget::Kind::Path;
}

void show_section_items(const commands::PluginSection& section, std::span<const SectionItem> items, int depth,
                        bool inside_dragged, SidebarState& state, const SidebarContext& ctx,
                        std::vector<SidebarAction>& actions) {
    const KitContext kit = ctx.kit();
    const Theme& t = kit.theme;
    const bool favourites = section.id == "favourites";
    for (const SectionItem& item : items) {
        const std::string gkey = group_key(section.id, item.key);
        const bool group = item.children.has_value() && !item.children->empty();
        const bool expanded = group && state.expanded_groups.contains(gkey);
        const bool inside = inside_dragged || is_dragged(state, section.id, item.key);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float top = window->DC.CursorPos.y;
        const float width = available_width();
        const ImRect rect(window->DC.CursorPos, {window->DC.CursorPos.x + width, top + tree_row_height});
        if (window->SkipItems || !ImGui::IsRectVisible(rect.Min, rect.Max)) {
            allocate_rect(width, tree_row_height);
        } else {
            const bool is_path = item.target.kind == ItemTarget::Kind::Path;
            RowLook look;
            look.icon = item.icon;
            look.depth = depth;
            look.label = item.label;
            look.detail = item.detail;
            look.current = is_path && ctx.current_document && same_path(*ctx.current_document, item.target.text);
            look.expander = group ? (expanded ? Expander::Expanded : Expander::Collapsed) : Expander::None;
            const bool pointer_over = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) && pointer_position().has_value();
            bool favourite = false;
            if (favourites && item.favourite_path) {
                favourite = ctx.favourites.contains(*item.favourite_path);
                look.star = favourite ? StarMark::Favourite : (pointer_over ? StarMark::Offer : StarMark::None);
            }
            const Id row_id = id_with(sidebar_id("item-card", section.id), item.key);
            ImGui::SetNextItemAllowOverlap();
            const RowRects rr = row_painter(kit, row_id, look);
            const Response& r = rr.response;
            bool on_star = false;
            if (look.star != StarMark::None) {
                const ImRect star = centred({rr.inner.Max.x - 14.0f, rr.row.GetCenter().y}, 22, 22);
                Response s = star_toggle(kit, star, id_with(sidebar_id("fav-item", section.id), item.key), favourite);
                show_tooltip(kit, s, favourite ? "Remove from favourites" : "Add to favourites");
                on_star = s.hovered;
                if (s.clicked) actions.push_back(sidebar_action::ToggleFavourite{*item.favourite_path, !favourite});
            }
            if (favourites && item.favourite_path)
                if (const VaultTreeNode* node = find_tree_node(ctx.items(), *item.favourite_path))
                    row_card(row_id, r.hovered, *node, ctx, rr.row, std::nullopt);
            if (r.clicked && !on_star) {
                if (group && !state.expanded_groups.erase(gkey)) state.expanded_groups.insert(gkey);
                actions.push_back(sidebar_action::SectionItemClicked{section.id, item.key, item.target});
            } else if (r.secondary_clicked && !on_star) {
                actions.push_back(sidebar_action::SectionItemMenu{section.id, item.key,
                                                                  item.menu, item.target,
                                                                  menu_point_or(rr.row.GetCenter())});
            }
            if (item_draggable(item, section)) {
                if (r.drag_started) {
                    SectionItemDrag drag{section.id, item.key, std::nullopt};
                    if (is_path) drag.file = file_drag_payload(item.target.text, ctx.vault_root);
                    set_sidebar_drag_payload(std::move(drag));
                }
                if (r.dragged)
                    if (auto p = pointer_position()) {
                        gui().set_cursor(CursorIcon::Grabbing);
                        drag_ghost(kit, "tree-drag", item.icon, t.text_muted, item.label, *p);
                    }
            }
            if (state.dragged_section_item && pointer_over) {
                state.item_hover = true;
                const float y = pointer_position().value_or(rr.row.GetCenter()).y;
                const float f = (y - rr.row.Min.y) / (rr.row.Max.y - rr.row.Min.y);
                if (!inside) {
                    const commands::DraggedItem& dragged = *state.dragged_section_item;
                    const bool section_accepts = rules_accept(section.rules, dragged, section.id);
                    bool into = item.drop_rules && rules_accept(*item.drop_rules, dragged, section.id);
                    if (!into && group && !item.drop_rules) into = section_accepts;
                    if (auto pos = choose_item_drop(f, expanded, section_accepts, into)) {
                        const float line_y = *pos == ItemDropPosition::Before  ? rr.row.Min.y - 0.5f
                                             : *pos == ItemDropPosition::After ? rr.row.Max.y + 0.5f
                                                                               : rr.row.GetCenter().y;
                        state.item_drop_target = ItemDropTarget{item.key, *pos != ItemDropPosition::Into, rr.indent_x,
                                                                line_y, group && !expanded, *pos};
                        state.item_drop_block.reset();
                    }
                }
            }
        }
        if (expanded)
            show_section_items(section, *item.children, depth + 1, inside, state, ctx, actions);
        if (state.item_drop_target && state.item_drop_target->item == item.key &&
            state.item_drop_target->position == ItemDropPosition::Into)
            state.item_drop_block = DropBlock{top, window->DC.CursorPos.y};
    }
}

}  // namespace tavrik
