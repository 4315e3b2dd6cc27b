#include "ui/shell/sidebar/sidebar_sections.h"

#include <cmath>

#include "core/vault/note_path.h"
#include "core/vault/path_compare.h"
#include "ui/shell/sidebar/section_header.h"
#include "ui/shell/sidebar/section_items.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/shell/sidebar/tag_chips.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

bool files_dropped_this_frame() {
    for (const InputEvent& e : gui().events())
        if (e.kind == InputEvent::Kind::FilesDropped) return true;
    return false;
}

float cursor_y() { return ImGui::GetCurrentWindow()->DC.CursorPos.y; }

bool released() { return ImGui::IsMouseReleased(ImGuiMouseButton_Left); }

// Backgrounds go to channel 0 so that a highlight lands behind the section drawn before it.
class Backgrounds {
public:
    explicit Backgrounds(ImDrawList* dl) : dl_(dl) {
        splitter_.Split(dl_, 2);
        splitter_.SetCurrentChannel(dl_, 1);
    }
    ~Backgrounds() { splitter_.Merge(dl_); }
    void paint(const Theme& t, const std::optional<DropHighlight>& h) {
        if (!h) return;
        splitter_.SetCurrentChannel(dl_, 0);
        paint_drop_highlight(dl_, t, *h);
        splitter_.SetCurrentChannel(dl_, 1);
    }

private:
    ImDrawList* dl_;
    ImDrawListSplitter splitter_;
};

void item_section(const ImRect& area, const commands::PluginSection& section, std::optional<std::string_view> count,
                  std::string_view span, SidebarState& state, const SidebarContext& ctx,
                  std::vector<SidebarAction>& actions, Backgrounds& backgrounds) {
    const float top = cursor_y();
    state.item_drop_target.reset();
    state.item_drop_block.reset();
    state.item_hover = false;
    if (section_header(section.title, section.id, count, {}, state, ctx, actions)) {
        SidebarSpan timing(ctx, span);
        show_section_items(section, section.items, 0, false, state, ctx, actions);
    }
    backgrounds.paint(*ctx.theme, section_drop_zone(area, section, state, ctx, actions, top, cursor_y()));
}

}  // namespace

void refresh_sidebar_drag(const ImRect& area, SidebarState& state, const SidebarContext& ctx) {
    forget_stale_sidebar_drag();
    const bool dropped = files_dropped_this_frame();
    if (auto item = dragged_tree_item(ctx.vault_root)) {
        state.dragged = std::move(item);
        state.outside_files = false;
    } else if (dropped && ctx.vault_root) {
        state.dragged = std::string();
        state.outside_files = true;
    } else {
        state.dragged.reset();
        state.outside_files = false;
    }
    if (!dropped) state.outside_drop_folder.reset();
    state.drop_folder.reset();
    state.drop_slot.reset();
    state.drop_block.reset();
    if (!state.dragged) state.folder_timer.reset();
    state.dragged_section_item = take_dropped_item(ctx.vault_root);
    if (!state.dragged_section_item) {
        state.group_timer.reset();
    } else if (auto p = pointer_position(); p && area.Contains(*p)) {
        drag_autoscroll(area, p->y);
    }
}

void tag_chip_area(SidebarState& state, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 at = window->DC.CursorPos;
    const float w = available_width();
    const TagAreaCache& c = state.tag_area;
    if (c.valid && c.width == w && c.tag_count == ctx.tag_count) {
        const ImRect rect(at, {at.x + w, at.y + c.height});
        const ImRect clip = window->ClipRect;
        const bool meets = rect.Min.x <= clip.Max.x && rect.Max.x >= clip.Min.x && rect.Min.y <= clip.Max.y &&
                           rect.Max.y >= clip.Min.y;
        if (window->SkipItems || !meets) {
            allocate_rect(w, std::round(c.height * 32.0f) / 32.0f);
            return;
        }
    }
    // The chips keep the rows' 8-point margin from the sidebar's edges.
    constexpr float margin = 8.0f;
    ImGui::Indent(margin);
    const float saved_right = window->WorkRect.Max.x;
    window->WorkRect.Max.x -= margin;
    show_tag_chips(state, ctx, actions);
    window->WorkRect.Max.x = saved_right;
    ImGui::Unindent(margin);
    state.tag_area = TagAreaCache{true, cursor_y() - at.y, w, ctx.tag_count};
}

std::optional<DropHighlight> handle_tree_drop(const ImRect& area, SidebarState& state, const SidebarContext& ctx,
                                              std::vector<SidebarAction>& actions, float section_top,
                                              float content_bottom) {
    const std::optional<std::string> dragged = std::exchange(state.dragged, std::nullopt);
    if (!dragged || !ctx.vault_root) return std::nullopt;
    const auto pointer = pointer_position();
    if (!pointer || !area.Contains(*pointer)) {
        state.folder_timer.reset();
        if (state.outside_files) state.outside_drop_folder.reset();
        return std::nullopt;
    }
    const std::string root = ctx.vault_root->string();
    const bool outside = state.outside_files;
    const bool in_selection = !outside && state.multi.size() >= 2 && state.multi.contains(*dragged);
    GuiContext& g = gui();
    if (!outside && !in_selection && state.drop_slot) {
        const DropSlot slot = *state.drop_slot;
        const std::string holder = std::filesystem::path(slot.row).parent_path().string();
        if (path_remainder(holder, *dragged)) {
            g.set_cursor(CursorIcon::NotAllowed);
            return std::nullopt;
        }
        if (released()) {
            clear_sidebar_drag_payload();
            state.folder_timer.reset();
            actions.push_back(sidebar_action::Reorder{*dragged, slot.row, slot.after});
            return std::nullopt;
        }
        fill(region_painter(), ImRect(area.Min.x + 6.0f, slot.line_y - 1.0f, area.Max.x - 6.0f, slot.line_y + 1.0f),
             1.0f, ctx.theme->accent);
        return std::nullopt;
    }
    std::string target;
    if (state.drop_folder) {
        target = *state.drop_folder;
    } else if (pointer->x >= area.Min.x && pointer->x <= area.Max.x && pointer->y >= section_top &&
               pointer->y <= content_bottom) {
        target = root;
    } else {
        state.folder_timer.reset();
        return std::nullopt;
    }
    const bool at_root = same_path(target, root);
    std::optional<DropHighlight> highlight;
    if (at_root)
        highlight = DropHighlight{ImRect(area.Min.x + 4.0f, section_top, area.Max.x - 4.0f, content_bottom)};
    else if (state.drop_block)
        highlight = DropHighlight{ImRect(area.Min.x + 4.0f, state.drop_block->top, area.Max.x - 4.0f,
                                         state.drop_block->bottom)};
    if (outside) {
        state.outside_drop_folder = target;
        if (!at_root) folder_open_timer(target, "", state);
        return highlight;
    }
    if (!can_move_into(*dragged, target)) {
        g.set_cursor(CursorIcon::NotAllowed);
        state.folder_timer.reset();
        return std::nullopt;
    }
    if (in_selection) {
        std::vector<std::string> paths;
        for (std::string& p : selection_in_view_order(state, ctx))
            if (can_move_into(p, target)) paths.push_back(std::move(p));
        if (paths.empty()) return std::nullopt;
        if (released()) {
            clear_sidebar_drag_payload();
            state.folder_timer.reset();
            actions.push_back(sidebar_action::MoveSelectionInto{std::move(paths), target});
            return std::nullopt;
        }
    } else if (released()) {
        clear_sidebar_drag_payload();
        state.folder_timer.reset();
        actions.push_back(sidebar_action::MoveInto{*dragged, target});
        return std::nullopt;
    }
    if (!at_root) folder_open_timer(target, *dragged, state);
    return highlight;
}

void sidebar_sections(const ImRect& area, SidebarState& state, const SidebarContext& ctx,
                      std::vector<SidebarAction>& actions) {
    refresh_sidebar_drag(area, state, ctx);
    Backgrounds backgrounds(region_painter());
    if (ctx.favourites_section) {
        const std::string count = std::to_string(ctx.favourites_section->items.size());
        item_section(area, *ctx.favourites_section, count, "sidebar: favourites", state, ctx, actions, backgrounds);
        vertical_gap(10.0f);
    }
    {
        const float top = cursor_y();
        // From the right: New note, New canvas, New folder, then Close every folder leftmost.
        static constexpr SectionActionKind kinds[] = {SectionActionKind::NewNote, SectionActionKind::NewCanvas,
                                                      SectionActionKind::NewFolder, SectionActionKind::Collapse};
        if (section_header("Notes", "notes", std::nullopt, kinds, state, ctx, actions)) {
            SidebarSpan timing(ctx, "sidebar: notes");
            show_tree_rows(ctx.items(), 0, nullptr, false, state, ctx, actions);
        }
        backgrounds.paint(*ctx.theme, handle_tree_drop(area, state, ctx, actions, top, cursor_y()));
    }
    if (ctx.tag_count >= 1) {
        vertical_gap(10.0f);
        const std::string count = std::to_string(ctx.tag_count);
        if (section_header("Tags", "tags", count, {}, state, ctx, actions)) {
            SidebarSpan timing(ctx, "sidebar: tags");
            tag_chip_area(state, ctx, actions);
        }
    }
    for (const commands::PluginSection& section : ctx.plugin_sections) {
        vertical_gap(10.0f);
        item_section(area, section, std::nullopt, "sidebar: plugins' sections", state, ctx, actions, backgrounds);
    }
    vertical_gap(12.0f);
}

}  // namespace tavrik
