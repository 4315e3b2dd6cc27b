#include "ui/shell/sidebar/tree_rows.h"

#include <algorithm>
#include <cmath>

#include "core/vault/note_path.h"
#include "core/vault/path_compare.h"
#include "fs/vault_path.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/shell/sidebar/row_look.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/shell/sidebar/tree_icons.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

bool left_out(const VaultTreeNode& item, const NodePath* leave_out) {
    return leave_out && same_path(item.path.native(), leave_out->native());
}

bool is_hidden(const VaultTreeNode& item, const SidebarContext& ctx) {
    return !ctx.hidden.empty() && ctx.hidden.contains(item.path.native());
}

void collect_visible(const std::vector<VaultTreeNode>& items, const NodePath* leave_out,
                     const SidebarState& state, const SidebarContext& ctx, std::vector<std::string>& out) {
    for (const VaultTreeNode& item : items) {
        if (left_out(item, leave_out)) continue;
        if (is_hidden(item, ctx) && !ctx.show_hidden) continue;
        std::string path = item.path.string();
        const bool expanded = item.is_folder() && state.open_folders.contains(path);
        out.push_back(std::move(path));
        if (expanded) {
            const VaultTreeNode* note = folder_note_of(item);
            collect_visible(*item.children, note ? &note->path : nullptr, state, ctx, out);
        }
    }
}

// The rename field of a row: Escape cancels, losing the focus commits.
void rename_field(const KitContext& kit, const ImRect& rect, const std::string& path, SidebarState& state,
                  std::vector<SidebarAction>& actions) {
    GuiContext& g = gui();
    const Id id = sidebar_id("rename", path);
    const Id editor = ImHashStr("##text-edit", 0, id);
    const Id select_pending = id_with(id, "select-all");
    if (!state.rename_focused) {
        state.rename_focused = true;
        g.request_focus(id);
        g.memory().insert<bool>(select_pending, true);
    } else if (key_pressed(Key::Escape)) {
        state.rename_target.reset();
        state.rename_text.clear();
        state.rename_focused = false;
        g.surrender_focus(id);
        return;
    }
    TextEditLook look;
    look.family = pick_font_family(kit.face, 450.0f, false).family;
    look.size = 13.5f;
    look.weight = 450.0f;
    look.color = kit.theme.heading;
    const RegionLayout saved = save_layout();
    fill(region_painter(), rect, 5.0f, kit.theme.bg);
    outline(region_painter(), rect, 5.0f, 1.0f, kit.theme.accent);
    const ImRect text(rect.Min.x + 6.0f, rect.Min.y, rect.Max.x - 6.0f, rect.Max.y);
    EditResponse r = place_text_edit(text, id, state.rename_text, look);
    restore_layout(saved);
    if (g.memory().get<bool>(select_pending)) {
        if (ImGuiInputTextState* edit = ImGui::GetInputTextState(editor)) {
            edit->SelectAll();
            g.memory().remove<bool>(select_pending);
        } else {
            // The field takes the focus in this frame: the name is selected in the next, which
            // comes before the first key.
            g.request_repaint();
        }
    }
    if (r.lost_focus) {
        // The Return that ended the field is its own: the note given the keys back in this
        // pass must not see it.
        g.remove_events_if([](const InputEvent& e) { return e.is_key_press(Key::Enter); });
        const std::string old = *state.rename_target;
        state.rename_target.reset();
        state.rename_focused = false;
        actions.push_back(sidebar_action::Rename{old, std::move(state.rename_text)});
        state.rename_text.clear();
    }
}

struct Walk {
    SidebarState& state;
    const SidebarContext& ctx;
    std::vector<SidebarAction>& actions;
    KitContext kit;
};

// Whether the texts are equal, looked at from their ends: the paths of one folder's notes share
// all but their last bytes, and a folder may hold 166,000 of them.
bool same_from_end(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = a.size(); i > 0; --i)
        if (a[i - 1] != b[i - 1]) return false;
    return true;
}

// The place among the level's files, from `end` on, of the node whose path is `target`: looked
// for once per level, tree and target, as a rename's name is typed frame after frame.
std::optional<std::size_t> sought_place(SidebarState& state, const SidebarContext& ctx,
                                        const std::vector<VaultTreeNode>& items, std::size_t end,
                                        const std::string& target) {
    if (items.empty()) return std::nullopt;
    if (state.sought_of != ctx.tree_changes || state.sought != target) {
        state.sought_at.clear();
        state.sought = target;
        state.sought_of = ctx.tree_changes;
    }
    auto [it, added] = state.sought_at.try_emplace(items.data());
    // A tree changed in place without a new count: the place is looked for again.
    if (!added && it->second && (*it->second >= items.size() || items[*it->second].path.native() != target)) added = true;
    if (added) {
        it->second.reset();
        // The paths lie where the tree was read into memory, not in the nodes' order: each one's
        // end is fetched some nodes ahead of its look.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = end; i < items.size() && !it->second; ++i) {
            if (i + kAhead < items.size()) {
                const std::string& ahead = items[i + kAhead].path.native();
                __builtin_prefetch(ahead.data() + ahead.size());
            }
            if (same_from_end(items[i].path.native(), target)) it->second = i;
        }
    }
    return it->second;
}

void walk(Walk& w, const std::vector<VaultTreeNode>& items, int depth, const NodePath* leave_out,
          bool parent_faded);

void draw_row(Walk& w, const VaultTreeNode& item, int depth, bool faded, bool hidden) {
    SidebarState& state = w.state;
    const SidebarContext& ctx = w.ctx;
    const Theme& t = w.kit.theme;
    // Every row of an open folder is walked each frame, seen or not: nothing here may copy.
    const std::string& path = item.path.native();
    const bool folder = item.is_folder();
    const bool expanded = folder && state.open_folders.contains(path);
    const bool renaming = state.rename_target && *state.rename_target == path;
    const VaultTreeNode* folder_note = folder ? folder_note_of(item) : nullptr;
    bool revealing = false;
    if (state.reveal_target) {
        revealing = *state.reveal_target == path;
        if (!revealing && folder && folder_note) {
            const std::filesystem::path target(*state.reveal_target);
            revealing = target.parent_path().string() == path && folder_note->path.string() == *state.reveal_target;
        }
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float top = window->DC.CursorPos.y;
    const float width = available_width();
    const ImRect rect(window->DC.CursorPos, {window->DC.CursorPos.x + width, top + tree_row_height});

    if (!renaming && !revealing && (window->SkipItems || !ImGui::IsRectVisible(rect.Min, rect.Max))) {
        allocate_rect(width, tree_row_height);
    } else {
        bool current = false;
        if (ctx.current_document)
            current = same_path(*ctx.current_document, path) ||
                      (folder_note && same_path(*ctx.current_document, folder_note->path.native()));
        std::optional<NoteLooks> looks;
        if (ctx.index) {
            if (folder_note)
                looks = note_looks(*ctx.index, folder_note->path.native());
            else if (!folder && is_note_path(path))
                looks = note_looks(*ctx.index, path);
        }
        RowLook look;
        look.depth = depth;
        look.label = looks && looks->title ? *looks->title : item.name;
        if (looks && looks->icon)
            if (auto icon = parse_icon_value(*looks->icon)) look.icon = *icon;
        if (!look.icon.present()) {
            if (folder)
                look.icon = folder_icon(expanded);
            else
                look.icon = file_icon(file_name_of(path));
        }
        if (looks && looks->color) look.icon_color = color_from_name_or_hex(*looks->color);
        const bool favourite = ctx.favourites.contains(path);
        const bool pointer_over = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) && pointer_position().has_value();
        if (!renaming) look.star = favourite ? StarMark::Favourite : (pointer_over ? StarMark::Offer : StarMark::None);
        look.current = current;
        look.selected = !current && ((state.selected && *state.selected == path) || state.multi.contains(path));
        look.faded = faded;
        look.hidden = hidden;
        look.expander = folder ? (expanded ? Expander::Expanded : Expander::Collapsed) : Expander::None;
        const std::optional<std::string> label = look.label;
        if (renaming) look.label.reset();

        const Id row_id = sidebar_id("tree-card", path);
        ImGui::SetNextItemAllowOverlap();
        const RowRects rr = row_painter(w.kit, row_id, look);
        const Response& r = rr.response;
        const float cy = rr.row.GetCenter().y;

        bool on_star = false;
        if (look.star != StarMark::None) {
            const ImRect star = centred({rr.inner.Max.x - 14.0f, cy}, 22, 22);
            Response s = star_toggle(w.kit, star, sidebar_id("fav", path), favourite);
            show_tooltip(w.kit, s, favourite ? "Remove from favourites" : "Add to favourites");
            on_star = s.hovered;
            if (s.clicked) w.actions.push_back(sidebar_action::ToggleFavourite{path, !favourite});
        }
        if (revealing) {
            ImGui::ScrollToRect(window, rr.row, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
            state.reveal_target.reset();
        }
        if (renaming) {
            const ImRect field(rr.indent_x + 31.0f, rr.row.Min.y + 3.0f, rr.inner.Max.x - 4.0f, rr.row.Max.y - 3.0f);
            rename_field(w.kit, field, path, state, w.actions);
        } else {
            row_card(row_id, r.hovered, item, ctx, rr.row, look.icon_color);
            if (r.drag_started) {
                if (folder)
                    set_sidebar_drag_payload(FolderDrag{path});
                else
                    set_sidebar_drag_payload(file_drag_payload(path, ctx.vault_root));
            }
            if (r.dragged) {
                if (auto p = pointer_position()) {
                    gui().set_cursor(CursorIcon::Grabbing);
                    drag_ghost(w.kit, "tree-drag", look.icon, look.icon_color.value_or(t.text_muted),
                               label.value_or(item.name), *p);
                }
            }
        }
        if (state.dragged && pointer_over) {
            state.drop_folder = folder ? path : item.path.parent_path().string();
            const float y = pointer_position().value_or(rr.row.GetCenter()).y;
            if (y < rr.row.Min.y + 6.0f)
                state.drop_slot = DropSlot{path, rr.row.Min.y, false};
            else if (y > rr.row.Max.y - 6.0f)
                state.drop_slot = DropSlot{path, rr.row.Max.y, true};
            else
                state.drop_slot.reset();
        }

        // Clicks.
        GuiContext& g = gui();
        const float click_x = ImGui::GetIO().MouseClickedPos[0].x;
        const bool expander_zone = click_x < rr.indent_x + 14.0f;
        const Id second_click = id_with(row_id, "second-click");
        const VaultTreeNode* openable = folder ? folder_note : (is_note_path(path) ? &item : nullptr);
        if (r.double_clicked && !renaming && !expander_zone && !on_star) {
            if (openable) w.actions.push_back(sidebar_action::Open{openable->path.string(), true});
            w.actions.push_back(sidebar_action::Reveal{path});
            g.memory().insert<bool>(second_click, true);
        } else if (r.clicked && !renaming && !on_star) {
            if (g.memory().remove<bool>(second_click)) {
                // The release of a double click's second press: handled at the press.
            } else {
                const Modifiers& m = g.modifiers();
                std::vector<std::string> rows;
                if (m.shift && state.selected) rows = visible_tree_paths(ctx.items(), nullptr, state, ctx);
                select_on_click(state, path, {m.shift, m.command || m.ctrl}, rows);
                if (!m.shift && !(m.command || m.ctrl)) {
                    if (folder && folder_note && !expander_zone) {
                        state.open_folders.insert(path);
                        w.actions.push_back(sidebar_action::Open{folder_note->path.string(), false});
                    } else if (folder) {
                        if (expanded)
                            state.open_folders.erase(path);
                        else
                            state.open_folders.insert(path);
                    } else if (is_note_path(path)) {
                        w.actions.push_back(sidebar_action::Open{path, false});
                    } else {
                        w.actions.push_back(sidebar_action::OpenFile{path});
                    }
                }
            }
            g.request_focus(sidebar_tree_keys_id());
        } else if (r.secondary_clicked && !on_star) {
            g.request_focus(sidebar_tree_keys_id());
            const SidebarMenuPoint at = menu_point_or(rr.row.GetCenter());
            if (state.multi.contains(path)) {
                w.actions.push_back(sidebar_action::SelectionMenu{selection_in_view_order(state, ctx), at});
            } else {
                state.selected = path;
                state.multi.clear();
                w.actions.push_back(sidebar_action::ItemMenu{path, at, folder});
            }
        }
    }
    if (expanded) walk(w, *item.children, depth + 1, folder_note ? &folder_note->path : nullptr, faded);
    record_drop_block(state, path, top, window->DC.CursorPos.y);
}

// Rows of files outside the view, passed over as one run: an open folder of ten thousand notes
// would otherwise cost each frame a layout step per row. Each row advances the cursor by its
// height and the item spacing, as if laid out one by one.
struct UnseenRows {
    ImGuiWindow* window;
    float width;
    float step;  // a row's height and the spacing after it
    int count = 0;

    bool passes() {
        const float top = window->DC.CursorPos.y + step * static_cast<float>(count);
        if (top < window->ClipRect.Max.y && top + tree_row_height > window->ClipRect.Min.y) return false;
        ++count;
        return true;
    }
    void lay_out() { lay_out(count); count = 0; }
    void lay_out(std::size_t rows) const {
        if (rows > 0) allocate_rect(width, step * static_cast<float>(rows) - ImGui::GetStyle().ItemSpacing.y);
    }
};

// Where the level's files begin: every node from there on is a file. Found once per tree.
std::size_t files_from(SidebarState& state, const SidebarContext& ctx, const std::vector<VaultTreeNode>& items) {
    if (items.empty()) return 0;
    if (state.files_from_of != ctx.tree_changes) {
        state.files_from.clear();
        state.files_from_of = ctx.tree_changes;
    }
    auto [it, added] = state.files_from.try_emplace(items.data(), 0);
    if (added) {
        std::size_t from = items.size();
        while (from > 0 && !items[from - 1].is_folder()) --from;
        it->second = from;
    }
    // A tree changed in place without a new count: its answer no longer fits.
    if (it->second > items.size() || (it->second < items.size() && items[it->second].is_folder()) ||
        (it->second > 0 && !items[it->second - 1].is_folder())) {
        it->second = items.size();
    }
    return it->second;
}

void walk(Walk& w, const std::vector<VaultTreeNode>& items, int depth, const NodePath* leave_out,
          bool parent_faded) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    UnseenRows unseen{window, available_width(), tree_row_height + ImGui::GetStyle().ItemSpacing.y};
    // Rows out of view are passed over, but for the one a rename or a reveal seeks: it is drawn
    // where it lies, so that a rename's field keeps its keys and a reveal scrolls to it, and the
    // rows around it are passed over all the same (laid out one by one, a folder of 166,000
    // notes took 35 ms a frame while a name was typed). Folders are always drawn: a reveal of a
    // folder's note is the folder's row. The files after the last folder, when none of them may
    // be hidden either, are rows of one height in a row: those in view are found by arithmetic,
    // not by a walk.
    // Read where they are at each look: drawing the revealed row ends the reveal.
    const auto is_sought = [&](const VaultTreeNode& item) {
        const std::string& path = item.path.native();
        return (w.state.rename_target && path == *w.state.rename_target) ||
               (w.state.reveal_target && path == *w.state.reveal_target);
    };
    const bool may_pass = !window->SkipItems;
    std::size_t end = items.size();
    std::optional<std::size_t> left;  // the one of them left out
    const bool countable = may_pass && (w.ctx.hidden.empty() || w.ctx.show_hidden);
    if (countable) {
        end = files_from(w.state, w.ctx, items);
        for (std::size_t i = end; leave_out && i < items.size() && !left; ++i)
            if (&items[i].path == leave_out) left = i;
        if (leave_out && !left) end = items.size();
    }
    for (std::size_t i = 0; i < end; ++i) {
        const VaultTreeNode& item = items[i];
        if (left_out(item, leave_out)) continue;
        const bool hidden = is_hidden(item, w.ctx);
        if (hidden && !w.ctx.show_hidden) continue;
        if (may_pass && !item.is_folder() && !is_sought(item) && unseen.passes()) continue;
        unseen.lay_out();
        draw_row(w, item, depth, parent_faded || hidden, hidden);
    }
    unseen.lay_out();
    if (end == items.size()) return;
    const std::size_t rows = items.size() - end - (left ? 1 : 0);
    const auto item_of = [&](std::size_t r) -> const VaultTreeNode& { return items[end + r + (left && end + r >= *left ? 1 : 0)]; };
    const float top = window->DC.CursorPos.y;
    const float first = std::floor((window->ClipRect.Min.y - top - tree_row_height) / unseen.step) + 1.0f;
    const float past = std::ceil((window->ClipRect.Max.y - top) / unseen.step);
    const auto clamp_rows = [&](float r) { return static_cast<std::size_t>(std::clamp(r, 0.0f, static_cast<float>(rows))); };
    const std::size_t shown_to = clamp_rows(past), shown_from = std::min(clamp_rows(first), shown_to);
    // The rows drawn, in order: those in view, and the sought one out of view.
    std::optional<std::size_t> sought_row;
    for (const std::optional<std::string>* target : {&w.state.rename_target, &w.state.reveal_target}) {
        if (!*target || sought_row) continue;
        const std::optional<std::size_t> at = sought_place(w.state, w.ctx, items, end, **target);
        if (!at || (left && *at == *left)) continue;
        const std::size_t r = *at - end - (left && *at > *left ? 1 : 0);
        if (r < shown_from || r >= shown_to) sought_row = r;
    }
    std::size_t laid = 0;  // rows laid out so far
    const auto draw_at = [&](std::size_t r) {
        unseen.lay_out(r - laid);
        const bool hidden = is_hidden(item_of(r), w.ctx);
        draw_row(w, item_of(r), depth, parent_faded || hidden, hidden);
        laid = r + 1;
    };
    if (sought_row && *sought_row < shown_from) draw_at(*sought_row);
    for (std::size_t r = shown_from; r < shown_to; ++r) draw_at(r);
    if (sought_row && *sought_row >= shown_to) draw_at(*sought_row);
    unseen.lay_out(rows - laid);
}

}  // namespace

Id sidebar_tree_keys_id() { return make_id("sidebar-tree-keys"); }

void show_tree_rows(const std::vector<VaultTreeNode>& items, int depth, const NodePath* leave_out,
                    bool parent_faded, SidebarState& state, const SidebarContext& ctx,
                    std::vector<SidebarAction>& actions) {
    Walk w{state, ctx, actions, ctx.kit()};
    walk(w, items, depth, leave_out, parent_faded);
}

std::vector<std::string> visible_tree_paths(const std::vector<VaultTreeNode>& items,
                                            const NodePath* leave_out, const SidebarState& state,
                                            const SidebarContext& ctx) {
    std::vector<std::string> out;
    collect_visible(items, leave_out, state, ctx, out);
    return out;
}

std::vector<std::string> selection_in_view_order(const SidebarState& state, const SidebarContext& ctx) {
    std::vector<std::string> out(state.multi.begin(), state.multi.end());
    if (out.size() < 2) return out;
    const std::vector<std::string> rows = visible_tree_paths(ctx.items(), nullptr, state, ctx);
    auto rank = [&](const std::string& p) {
        const auto it = std::find(rows.begin(), rows.end(), p);
        return static_cast<std::size_t>(it - rows.begin());
    };
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return out;
}

void record_drop_block(SidebarState& state, std::string_view path, float top, float bottom) {
    if (state.dragged && state.drop_folder && same_path(*state.drop_folder, path))
        state.drop_block = DropBlock{top, bottom};
}

void select_on_click(SidebarState& state, const std::string& path, ClickSelection mods,
                     const std::vector<std::string>& rows) {
    if (mods.shift && state.selected) {
        const auto a = std::find(rows.begin(), rows.end(), *state.selected);
        const auto b = std::find(rows.begin(), rows.end(), path);
        state.multi.clear();
        if (a == rows.end() || b == rows.end()) {
            state.multi.insert(*state.selected);
            state.multi.insert(path);
        } else {
            auto [lo, hi] = std::minmax(a, b);
            state.multi.insert(lo, hi + 1);
        }
        return;
    }
    if (mods.command) {
        if (state.multi.empty() && state.selected) state.multi.insert(*state.selected);
        if (!state.multi.erase(path)) state.multi.insert(path);
        state.selected = path;
        return;
    }
    state.selected = path;
    state.multi.clear();
}

}  // namespace tavrik
