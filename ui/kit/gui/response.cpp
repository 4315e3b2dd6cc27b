#include "ui/kit/gui/response.h"
#include "ui/kit/gui/response_over.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

Response interact_with(const ImRect& rect, Id id, Sense sense, ImGuiButtonFlags extra_flags) {
    Response r;
    r.id = id;
    r.rect = rect;
    GuiContext& g = gui();
    ImGuiContext& ig = *ImGui::GetCurrentContext();
    ImGuiIO& io = ImGui::GetIO();
    // An item that later ones may overlap (SetNextItemAllowOverlap) lets them take the pointer in
    // the same frame: ImGui's own overlap waits a frame before the item is hovered at all.
    const bool overlapped = (ig.NextItemData.ItemFlagsSet & ImGuiItemFlags_AllowOverlap) != 0;
    ig.NextItemData.ItemFlagsSet &= ~ImGuiItemFlags_AllowOverlap;
    // The kit keeps its own focus: ImGui's keyboard navigation never lands on these, or it
    // would take a press for a keyboard one.
    ImGui::ItemAdd(rect, id, nullptr, ImGuiItemFlags_NoNav);
    // ImGui drops an active id nobody keeps alive; a press held over frames (a drag) must last.
    if (id != 0) ImGui::KeepAliveID(id);
    if (sense.click || sense.drag) {
        bool held = false;
        bool was_active = ig.ActiveId == id;
        ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight;
        flags |= extra_flags;
        // Nor does its press keep the button from the items over it.
        if (overlapped) flags |= ImGuiButtonFlags_NoSetKeyOwner;
        bool released = ImGui::ButtonBehavior(rect, id, &r.hovered, &held, flags);
        if (released && sense.click) {
            if (io.MouseReleased[1]) r.secondary_clicked = true;
            else r.clicked = true;
        }
        r.pressed = r.hovered && io.MouseClicked[0];
        r.double_clicked = r.hovered && io.MouseDoubleClicked[0] && sense.click;
        if (sense.drag) {
            bool dragging = held && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
            r.dragged = dragging;
            r.drag_delta = dragging ? io.MouseDelta : ImVec2(0, 0);
            auto& was_dragging = g.memory().get_or_insert<bool>(id_with(id, "dragging"), false);
            r.drag_started = dragging && !was_dragging;
            r.drag_stopped = was_dragging && !dragging && (!was_active || !held);
            was_dragging = dragging;
        }
    } else {
        r.hovered = ImGui::ItemHoverable(rect, id, ig.LastItemData.ItemFlags);
    }
    if (overlapped) {
        if (ig.HoveredId == id) ig.HoveredIdAllowOverlap = true;
        if (ig.ActiveId == id) ig.ActiveIdAllowOverlap = true;
    }
    if (sense.focusable) {
        g.register_focusable(id);
        if (r.pressed) g.request_focus(id);
        r.has_focus = g.has_focus(id);
        r.gained_focus = g.gained_focus(id);
        if (r.has_focus && sense.click) {
            for (const InputEvent& e : g.events()) {
                if (e.kind == InputEvent::Kind::Key && e.pressed && !e.repeat && e.modifiers.none() &&
                    (e.key == Key::Enter || e.key == Key::Space)) {
                    r.clicked = true;
                }
            }
        }
    }
    return r;
}

}  // namespace

Response interact(const ImRect& rect, Id id, Sense sense) { return interact_with(rect, id, sense, 0); }

Response interact_over_children(const ImRect& rect, Id id, Sense sense) {
    return interact_with(rect, id, sense, ImGuiButtonFlags_FlattenChildren);
}

}  // namespace tavrik
