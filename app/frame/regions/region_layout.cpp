#include "app/frame/regions/region_layout.h"

#include <algorithm>
#include <cmath>

#include "app/plugins/plugin_files.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"

namespace tavrik {

WindowRegions window_regions(ImVec2 screen, float sidebar_width, float side_panel_width) {
    WindowRegions r;
    const float w = std::max(screen.x, 0.0f);
    const float h = std::max(screen.y, kTitleBarHeight + kStatusHeight);
    r.title = ImRect(0, 0, w, kTitleBarHeight);
    r.status = ImRect(0, h - kStatusHeight, w, h);
    const float top = kTitleBarHeight, bottom = h - kStatusHeight;
    float left = std::clamp(sidebar_width, 0.0f, w);
    float right = w - std::clamp(side_panel_width, 0.0f, std::max(0.0f, w - left));
    if (left > 0.0f) r.sidebar = ImRect(0, top, left, bottom);
    if (right < w) r.side_panel = ImRect(right, top, w, bottom);
    const float strip_bottom = std::min(top + kTabStripHeight, bottom);
    r.tab_row = ImRect(left, top, right, strip_bottom);
    r.editor_area = ImRect(left, strip_bottom, right, bottom);
    return r;
}

namespace {

bool editable_note_tab(const App& app, std::optional<TabId> tab) {
    if (!tab) return false;
    for (const OpenNote& n : app.notes) {
        if (n.tab_id != *tab) continue;
        return !n.read_only && is_note_path(n.path.native());
    }
    return false;
}

std::string shown_path(const App& app, const std::filesystem::path& path) {
    if (app.vault_path) {
        if (std::optional<std::filesystem::path> inside = vault::strip_root(path, *app.vault_path)) {
            return vault::lossy_utf8(inside->string());
        }
    }
    return vault::lossy_utf8(path.string());
}

}  // namespace

std::vector<GroupFrame> tab_group_frames(const std::vector<GroupRect>& rects, const ImRect& area, bool single,
                                         const App& app, bool formatting_bar, const ImRect& top_strip) {
    std::vector<GroupFrame> out;
    out.reserve(rects.size());
    for (const GroupRect& gr : rects) {
        const ImRect& r = gr.rect;
        GroupFrame f;
        f.group = gr.group;
        f.focused = single || gr.group == app.groups.focused;
        f.list_open = app.tab_list && app.tab_list->group == gr.group;
        float bar = 0.0f;
        if (formatting_bar) {
            std::optional<TabId> current;
            for (const EditorGroup& g : app.groups.groups) {
                if (g.id == gr.group) current = g.current;
            }
            if (editable_note_tab(app, current)) bar = kFormattingBarHeight;
        }
        float content_top = r.Min.y;
        if (std::abs(r.Min.y - area.Min.y) < 1.0f) {
            const float l = std::abs(r.Min.x - area.Min.x) < 1.0f ? top_strip.Min.x : r.Min.x;
            const float rt = std::abs(r.Max.x - area.Max.x) < 1.0f ? top_strip.Max.x : r.Max.x;
            f.strip = ImRect(l, top_strip.Min.y, rt, top_strip.Max.y);
        } else {
            f.strip = ImRect(r.Min.x, r.Min.y, r.Max.x, r.Min.y + kTabStripHeight);
            content_top = r.Min.y + kTabStripHeight;
        }
        f.bar = ImRect(r.Min.x, content_top, r.Max.x, content_top + bar);
        f.content = ImRect(r.Min.x, content_top + bar, r.Max.x, r.Max.y);
        out.push_back(f);
    }
    return out;
}

std::optional<TabLabel> tab_label(const App& app, TabId tab) {
    for (const OpenNote& n : app.notes) {
        if (n.tab_id != tab) continue;
        TabLabel l;
        l.tab = tab;
        l.title = n.title_property ? *n.title_property : n.title;
        l.path = shown_path(app, n.path);
        if (n.owner_plugin) {
            auto [plugin, inside] = own_file_label(app, *n.owner_plugin, n.path);
            l.path = plugin + "'s own files \u00b7 " + inside;
        }
        l.icon = Icon(IconKind::File);
        if (!is_note_path(n.path.native())) l.icon = Icon(IconKind::FileCode);
        l.color = n.color;
        l.changed = n.unsaved();
        l.transient = n.preview;
        return l;
    }
    auto board_like = [&](const OpenBoard& b, IconKind icon) {
        TabLabel l;
        l.tab = tab;
        l.title = vault::lossy_utf8(b.path.stem().string());
        l.path = shown_path(app, b.path);
        l.icon = Icon(icon);
        l.changed = b.changed();
        return l;
    };
    for (const OpenBoard& b : app.boards) {
        if (b.tab_id == tab) return board_like(b, IconKind::Canvas);
    }
    for (const OpenDrawing& d : app.drawings) {
        if (d.tab_id == tab) return board_like(d, IconKind::Pen);
    }
    for (const PluginViewTab& p : app.plugin_view_tabs) {
        if (p.tab_id != tab) continue;
        TabLabel l;
        l.tab = tab;
        l.title = p.view ? p.view->tab_title() : std::string();
        // A view without a title of its own reads as its kind was registered; never its id
        // but for a kind registered without a title.
        if (l.title.empty()) {
            const ViewKind* kind = find_view_kind(app.view_kinds, p.view_id);
            l.title = kind && !kind->title.empty() ? kind->title : p.view_id;
        }
        l.icon = (p.view ? p.view->tab_icon() : std::nullopt).value_or(Icon(IconKind::Plugin));
        return l;
    }
    return std::nullopt;
}

bool tab_exists(const App& app, TabId tab) { return tab_label(app, tab).has_value(); }

}  // namespace tavrik
