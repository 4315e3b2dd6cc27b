#include "ui/kit/widgets/kit_support.h"

#include "ui/kit/widgets/hover_card.h"

namespace tavrik {

ImDrawList* region_painter() { return ImGui::GetWindowDrawList(); }

float available_width() { return ImGui::GetContentRegionAvail().x; }

ImRect region_clip() { return ImGui::GetCurrentWindow()->ClipRect; }

RegionLayout save_layout() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    RegionLayout s;
    s.cursor = w->DC.CursorPos;
    s.prev_line_cursor = w->DC.CursorPosPrevLine;
    s.max_pos = w->DC.CursorMaxPos;
    s.ideal_max = w->DC.IdealMaxPos;
    s.prev_line_size = w->DC.PrevLineSize;
    s.curr_line_size = w->DC.CurrLineSize;
    s.prev_base = w->DC.PrevLineTextBaseOffset;
    s.curr_base = w->DC.CurrLineTextBaseOffset;
    s.indent = w->DC.Indent.x;
    s.work = w->WorkRect;
    s.content = w->ContentRegionRect;
    s.cursor_start = w->DC.CursorStartPos;
    return s;
}

void restore_layout(const RegionLayout& s) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorPos = s.cursor;
    w->DC.CursorPosPrevLine = s.prev_line_cursor;
    w->DC.CursorMaxPos = s.max_pos;
    w->DC.IdealMaxPos = s.ideal_max;
    w->DC.PrevLineSize = s.prev_line_size;
    w->DC.CurrLineSize = s.curr_line_size;
    w->DC.PrevLineTextBaseOffset = s.prev_base;
    w->DC.CurrLineTextBaseOffset = s.curr_base;
    w->DC.Indent.x = s.indent;
    w->WorkRect = s.work;
    w->ContentRegionRect = s.content;
    w->DC.CursorStartPos = s.cursor_start;
}

ImRect allocate_rect(float w, float h) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    ImRect rect(pos, ImVec2(pos.x + w, pos.y + h));
    ImGui::ItemSize(rect.GetSize());
    return rect;
}

void vertical_gap(float h) { allocate_rect(available_width(), h); }

Response allocate(float w, float h, Id id, Sense sense) {
    ImRect rect = allocate_rect(w, h);
    return interact(rect, id, sense);
}

Response allocate_hover(float w, float h) {
    ImRect rect = allocate_rect(w, h);
    Response r;
    r.rect = rect;
    ImGui::ItemAdd(rect, 0);
    r.hovered = ImGui::IsItemHovered();
    return r;
}

Id region_id(std::string_view word) {
    return ImGui::GetCurrentWindow()->GetID(word.data(), word.data() + word.size());
}

void report_widget(const Response& response, WidgetInfo info) {
    GuiContext& g = gui();
    if (AccessNode* node = g.access_tree().node(response.id, info.role)) {
        node->rect = {response.rect.Min.x, response.rect.Min.y, response.rect.Max.x,
                      response.rect.Max.y};
        if (info.label) node->label = std::move(info.label);
        if (info.selected) node->toggled = info.selected;
        if (info.value) node->set_value(std::move(*info.value));
        if (info.description) node->description = std::move(info.description);
        node->focused = response.has_focus;
        node->actions |= AccessActionClick | AccessActionFocus;
    }
    row_name_for(response);
}

void point_when_hovered(const Response& response) {
    if (response.hovered) gui().set_cursor(CursorIcon::PointingHand);
}

void kit_icon(const Theme& theme, ImDrawList* dl, Icon icon, const ImRect& box, Color32 tint) {
    if (!icon.present()) return;
    paint_icon(theme.icons, dl, icon.number, icon.custom, box, tint, kit_icon_size,
               kit_custom_icon_size);
}

void fill(ImDrawList* dl, const ImRect& rect, float radius, Color32 color) {
    if (color.a == 0) return;
    fill_rect(dl, rect, CornerRadii::same(radius), color);
}

void outline(ImDrawList* dl, const ImRect& rect, float radius, float width, Color32 color) {
    if (color.a == 0 || width <= 0.0f) return;
    stroke_rect_inside(dl, rect, CornerRadii::same(radius), width, color);
}

void circle(ImDrawList* dl, ImVec2 c, float r, Color32 color) {
    if (color.a == 0) return;
    dl->AddCircleFilled(c, r, color.to_imgui(), 32);
}

void ring(ImDrawList* dl, ImVec2 c, float r, float width, Color32 color) {
    if (color.a == 0) return;
    dl->AddCircle(c, r, color.to_imgui(), 32, width);
}

void line(ImDrawList* dl, ImVec2 a, ImVec2 b, float width, Color32 color) {
    if (color.a == 0) return;
    dl->AddLine(a, b, color.to_imgui(), width);
}

void draw_text(ImDrawList* dl, const GalleyPtr& galley, ImVec2 pos, Color32 color) {
    if (galley) paint_galley(dl, pos, galley, color);
}

GalleyPtr face_text(const KitContext& kit, std::string_view text, float size, float weight,
                    Color32 color, float wrap) {
    return layout_face_text(kit.face, text, color, false, size, weight, wrap);
}

GalleyPtr plain_text(std::string_view text, float size, Color32 color, float wrap) {
    return layout_plain_text(text, color, size, wrap);
}

void show_tooltip(const KitContext& kit, const Response& response, std::string_view text) {
    hover_tip(kit, response, text);
}

bool key_pressed(Key key) {
    for (const InputEvent& e : gui().events())
        if (e.is_key_press(key) && e.modifiers.none()) return true;
    return false;
}

bool consume_key_pressed(Key key) { return gui().consume_key(key); }

bool key_pressed_any(Key key) {
    for (const InputEvent& e : gui().events())
        if (e.is_key_press(key)) return true;
    return false;
}

std::optional<ImVec2> pointer_pressed_at() {
    for (const InputEvent& e : gui().events())
        if (e.kind == InputEvent::Kind::PointerButton && e.pressed) return ImVec2(e.pos.x, e.pos.y);
    return std::nullopt;
}

std::optional<ImVec2> pointer_position() {
    const ImVec2 p = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
    return p;
}

}  // namespace tavrik
