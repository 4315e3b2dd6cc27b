#include "app/area/editors/tab_drop.h"

#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"

namespace tavrik {

DropZone drop_zone(const ImRect& pane, ImVec2 pointer) {
    const float w = pane.GetWidth();
    const float h = pane.GetHeight();
    const float fx = w > 0.0f ? (pointer.x - pane.Min.x) / w : 0.5f;
    const float fy = h > 0.0f ? (pointer.y - pane.Min.y) / h : 0.5f;
    if (fx < 0.22f) return DropZone::Left;
    if (fx > 0.78f) return DropZone::Right;
    if (fy < 0.22f) return DropZone::Top;
    if (fy > 0.78f) return DropZone::Bottom;
    return DropZone::Middle;
}

ImRect drop_hint_rect(const ImRect& pane, DropZone zone) {
    ImRect r = pane;
    const ImVec2 c = pane.GetCenter();
    switch (zone) {
    case DropZone::Left: r.Max.x = c.x; break;
    case DropZone::Right: r.Min.x = c.x; break;
    case DropZone::Top: r.Max.y = c.y; break;
    case DropZone::Bottom: r.Min.y = c.y; break;
    case DropZone::Middle: break;
    }
    r.Expand(-6.0f);
    return r;
}

void drop_tab_on_group(App& app, TabId tab, GroupId group, DropZone zone, double now) {
    if (!find_group(app.groups, group)) return;
    if (zone == DropZone::Middle) {
        move_tab(app.groups, tab, group, std::nullopt);
    } else if (!split_off_tab(app.groups, group, static_cast<int>(zone), tab)) {
        set_status_str(app, kSplitRefused, now);
        return;
    }
    place_tab(app, tab, now);
}

}  // namespace tavrik
