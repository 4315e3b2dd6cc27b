#include "editor/drawing/drawing_ui.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/excalidraw/element_copy.h"
#include "core/excalidraw/element_edits.h"
#include "editor/drawing/drawing_gestures.h"
#include "editor/drawing/drawing_paint.h"
#include "editor/drawing/drawing_panels.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr std::string_view kEmptyHint = "Pick a tool above and draw, or press R for a rectangle, P to draw by hand, T for text";

struct ToolKey {
    Key key;
    DrawingTool tool;
};
constexpr std::array<ToolKey, 19> kToolKeys = {{
    {Key::V, DrawingTool::Select},    {Key::Num1, DrawingTool::Select},  {Key::H, DrawingTool::Hand},
    {Key::R, DrawingTool::Rectangle}, {Key::Num2, DrawingTool::Rectangle}, {Key::D, DrawingTool::Diamond},
    {Key::Num3, DrawingTool::Diamond}, {Key::O, DrawingTool::Ellipse},   {Key::Num4, DrawingTool::Ellipse},
    {Key::A, DrawingTool::Arrow},     {Key::Num5, DrawingTool::Arrow},   {Key::L, DrawingTool::Line},
    {Key::Num6, DrawingTool::Line},   {Key::P, DrawingTool::Draw},       {Key::Num7, DrawingTool::Draw},
    {Key::T, DrawingTool::Text},      {Key::Num8, DrawingTool::Text},    {Key::E, DrawingTool::Eraser},
    {Key::Num0, DrawingTool::Eraser},
}};

DrawingPoint point_of(ImVec2 v) { return {v.x, v.y}; }

TextMeasure measure_with(const KitContext& kit) {
    return [&kit](std::string_view text, float size) {
        TextSpan span{text, kit.theme.text};
        const GalleyPtr g = text_galley(kit, std::span<const TextSpan>(&span, 1), 100000, size, 1e9f);
        return std::pair{width_of(g), height_of(g)};
    };
}

bool pressed_this_pass(Key key, bool command) {
    for (const InputEvent& e : gui().events()) {
        if (e.kind == InputEvent::Kind::Key && e.pressed && e.key == key && e.modifiers.command == command &&
            (command || (!e.modifiers.ctrl && !e.modifiers.alt)))
            return true;
    }
    return false;
}

bool shift_pressed(Key key) {
    for (const InputEvent& e : gui().events())
        if (e.kind == InputEvent::Kind::Key && e.pressed && e.key == key && e.modifiers.command) return e.modifiers.shift;
    return false;
}

bool keyboard_commands(DrawingView& view) {
    for (const ToolKey& k : kToolKeys)
        if (pressed_this_pass(k.key, false)) view.tool = k.tool;
    bool changed = false;
    if (pressed_this_pass(Key::Escape, false)) {
        view.tool = DrawingTool::Select;
        view.selection.clear();
    }
    if (pressed_this_pass(Key::Delete, false) || pressed_this_pass(Key::Backspace, false)) changed = delete_selection(view) || changed;
    if (pressed_this_pass(Key::Z, true)) {
        changed = (shift_pressed(Key::Z) ? drawing_redo(view) : drawing_undo(view)) || changed;
    } else if (pressed_this_pass(Key::Y, true)) {
        changed = drawing_redo(view) || changed;
    } else if (pressed_this_pass(Key::A, true)) {
        select_all_elements(view);
    } else if (pressed_this_pass(Key::D, true) && !view.selection.empty()) {
        changed = duplicate_selection(view) || changed;
    }
    return changed;
}

float wheel_delta(ImVec2& both) {
    both = {0, 0};
    for (const InputEvent& e : gui().events()) {
        if (e.kind != InputEvent::Kind::Scroll) continue;
        both.x += e.delta.x;
        both.y += e.delta.y;
    }
    return both.y;
}

void paint_selection(const DrawingView& view, ImDrawList* dl, const ImRect& rect, const Theme& theme, Color32 canvas) {
    const DrawingPoint m = point_of(rect.Min);
    for (const std::string& id : view.selection) {
        const DrawingElement* e = find_element(view.drawing, id);
        if (!e) continue;
        const ElementBox b = element_bounds(*e);
        const DrawingPoint a = to_screen(view, {b.min_x, b.min_y}, m), z = to_screen(view, {b.max_x, b.max_y}, m);
        outline(dl, ImRect(a.x - 4, a.y - 4, z.x + 4, z.y + 4), 2.0f, 1.0f, theme.accent);
    }
    if (view.selection.size() == 1) {
        const DrawingElement* e = find_element(view.drawing, view.selection[0]);
        if (e && !is_linear_kind(e->kind)) {
            for (const DrawingPoint& h : handle_points(view, element_bounds(*e), m)) {
                const ImRect sq(h.x - 4, h.y - 4, h.x + 4, h.y + 4);
                fill(dl, sq, 2.0f, canvas);
                outline(dl, sq, 2.0f, 1.0f, theme.accent);
            }
        }
    }
}

void text_field(DrawingView& view, const ImRect& rect, const KitContext& kit, DrawingResponse& response) {
    if (!view.editing) return;
    const DrawingElement* e = find_element(view.drawing, view.editing->first);
    if (!e) {
        view.editing.reset();
        return;
    }
    const DrawingPoint at = to_screen(view, {e->x, e->y}, point_of(rect.Min));
    const float size = std::clamp(view.zoom * e->fontSize, 1.0f, kDrawingMaxFontSize);
    const std::string& typed = view.editing->second;
    const std::size_t lines = std::max<std::size_t>(1, drawing_text_lines(typed).size()) + (!typed.empty() && typed.back() == '\n');
    const float width = std::max(rect.Max.x - at.x - 20.0f, 80.0f);
    const ImRect field(at.x, at.y, at.x + width, at.y + size * 1.4f * static_cast<float>(lines));
    const Id id = id_with(view.canvas_id, "writing");
    TextEditLook look;
    look.size = size;
    look.color = display_color(e->strokeColor, kit.theme.dark);
    look.multiline = true;
    look.family = e->fontFamily == 3 ? "monospace" : "";
    GuiContext& g = gui();
    const bool just_lost = had_focus_last_pass(id) && !g.has_focus(id);
    if (!g.has_focus(id) && !just_lost) g.request_focus(id);
    const EditResponse r = place_text_edit(field, id, view.editing->second, look);
    // Escape ends the edit only: the canvas's own Escape (which empties the selection) waits.
    const bool escape = consume_key_pressed(Key::Escape);
    if (escape || r.lost_focus || just_lost) {
        response.changed = finish_text_edit(view, measure_with(kit)) || response.changed;
        g.surrender_focus(id);
        g.request_focus(view.canvas_id);
    }
}

}  // namespace

float drawing_toolbar_width(const DrawingToolbarExtras& extras) {
    const std::size_t e = extras.buttons.size() + (extras.stamps.empty() ? 0 : 1);
    return 12.0f + 34.0f * static_cast<float>(10 + e) + (e > 0 ? 9.0f : 0.0f);
}

void place_drawing_camera(DrawingView& view, const ImRect& rect) {
    if (view.fitted) return;
    view.fitted = true;
    const float w = rect.GetWidth(), h = rect.GetHeight();
    const std::optional<ElementBox> box = drawing_bounds(view.drawing);
    if (!box) {
        view.zoom = 1.0f;
        view.pan = {w / 2, h / 2};
        return;
    }
    const float bw = std::max(box->max_x - box->min_x, 1.0f), bh = std::max(box->max_y - box->min_y, 1.0f);
    view.zoom = std::clamp(std::min((w - 160.0f) / bw, (h - 160.0f) / bh), 0.1f, 1.0f);
    if (!std::isfinite(view.zoom)) view.zoom = 1.0f;
    const float cx = (box->min_x + box->max_x) / 2, cy = (box->min_y + box->max_y) / 2;
    view.pan = {w / 2 - cx * view.zoom, h / 2 - cy * view.zoom};
}

void zoom_drawing_about(DrawingView& view, const ImRect& rect, ImVec2 p, float factor) {
    const float old_zoom = view.zoom;
    const float new_zoom = std::clamp(old_zoom * factor, 0.1f, 8.0f);
    const float ax = p.x - rect.Min.x, ay = p.y - rect.Min.y;
    view.pan = {ax - (ax - view.pan.x) / old_zoom * new_zoom, ay - (ay - view.pan.y) / old_zoom * new_zoom};
    view.zoom = new_zoom;
}

void place_stamp(DrawingView& view, const Stamp& stamp) {
    std::vector<DrawingElement> copies = copy_elements(stamp.elements);
    if (copies.empty()) return;
    std::optional<ElementBox> b;
    for (const DrawingElement& c : copies) {
        const ElementBox e = element_bounds(c);
        if (!b) b = e;
        b = ElementBox{std::min(b->min_x, e.min_x), std::min(b->min_y, e.min_y), std::max(b->max_x, e.max_x),
                       std::max(b->max_y, e.max_y)};
    }
    const float tx = view.visible ? (view.visible->min_x + view.visible->max_x) / 2 : 0.0f;
    const float ty = view.visible ? (view.visible->min_y + view.visible->max_y) / 2 : 0.0f;
    const float dx = tx - (b->min_x + b->max_x) / 2, dy = ty - (b->min_y + b->max_y) / 2;
    if (!drawing_undo_point(view)) return;
    view.selection.clear();
    for (DrawingElement& c : copies) {
        c.x += dx;
        c.y += dy;
        view.selection.push_back(c.id);
        view.drawing.elements.push_back(std::move(c));
    }
    view.tool = DrawingTool::Select;
    ++view.edits;
}

CursorIcon drawing_cursor(DrawingTool tool, bool panning, bool over_element) {
    if (panning) return CursorIcon::Grabbing;
    switch (tool) {
    case DrawingTool::Select: return over_element ? CursorIcon::Move : CursorIcon::Default;
    case DrawingTool::Hand: return CursorIcon::Grab;
    case DrawingTool::Text: return CursorIcon::Text;
    default: return CursorIcon::Crosshair;
    }
}

DrawingResponse drawing_ui(DrawingView& view, const ImRect& rect, const KitContext& kit, const DrawingToolbarExtras& extras) {
    DrawingResponse response;
    GuiContext& g = gui();
    const Theme& theme = kit.theme;
    const bool dark = theme.dark;
    const TextMeasure measure = measure_with(kit);
    place_drawing_camera(view, rect);

    ImDrawList* dl = region_painter();
    ImDrawListSplitter layers;
    layers.Split(dl, 2);
    // The text field and the panels come first, so that the pointer over them never reaches
    // the canvas below; they are painted on top.
    layers.SetCurrentChannel(dl, 1);
    text_field(view, rect, kit, response);
    DrawingPanelsOutput panels = drawing_panels(view, rect, kit, extras);
    response.changed = response.changed || panels.changed;
    response.extra_button = panels.extra_button;

    layers.SetCurrentChannel(dl, 0);
    Color32 canvas = view.drawing.viewBackgroundColor ? display_color(*view.drawing.viewBackgroundColor, dark) : theme.bg;
    Color32 shown = canvas;
    if (const float* solid = g.memory().get<float>(make_id("tavrik-backdrop-solid")); solid && *solid < 1.0f)
        shown = canvas.scaled(std::max(*solid, 0.0f));
    if (shown.a == 255 || !(shown == theme.bg)) fill(dl, rect, 0.0f, shown);

    Response r = interact(rect, view.canvas_id, Sense{true, true, false});
    g.register_focusable(view.canvas_id);
    ImGuiIO& io = ImGui::GetIO();
    const std::optional<ImVec2> pointer = pointer_position();
    const DrawingPoint m = point_of(rect.Min);
    const std::optional<DrawingPoint> world = pointer ? std::optional(to_world(view, point_of(*pointer), m)) : std::nullopt;

    if (r.hovered && pointer) {
        ImVec2 scroll;
        const float wheel = wheel_delta(scroll);
        if (g.modifiers().command && wheel != 0.0f) {
            zoom_drawing_about(view, rect, *pointer, std::exp(0.002f * wheel));
        } else if (!g.modifiers().command) {
            view.pan.x += scroll.x;
            view.pan.y += scroll.y;
        }
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
            view.pan.x += io.MouseDelta.x;
            view.pan.y += io.MouseDelta.y;
        }
    }
    if (r.pressed || r.drag_started) g.request_focus(view.canvas_id);
    if (g.has_focus(view.canvas_id) && !view.editing) {
        response.changed = keyboard_commands(view) || response.changed;
        for (const InputEvent& e : g.events())
            if (e.kind == InputEvent::Kind::Key && e.key == Key::Space && !e.repeat) view.space_held = e.pressed;
    } else {
        view.space_held = false;
    }

    const bool shift = g.modifiers().shift;
    if (r.drag_started) {
        const ImVec2 origin = io.MouseClickedPos[0];
        DragInput in;
        in.world = to_world(view, point_of(origin), m);
        in.screen = pointer ? point_of(*pointer) : point_of(origin);
        in.shift = shift;
        in.pan = view.space_held;
        in.canvas_min = m;
        drag_started(view, in);
    }
    if (r.dragged && world) drag_moved(view, *world, point_of(*pointer), shift);
    if (r.drag_stopped) response.changed = drag_stopped(view, world) || response.changed;
    if (r.clicked && world) response.changed = canvas_clicked(view, *world, shift, measure) || response.changed;
    if (r.double_clicked && world) response.changed = canvas_double_clicked(view, *world, measure) || response.changed;

    if (r.hovered) {
        const bool panning = view.gesture && std::holds_alternative<drawing_gesture::Pan>(*view.gesture);
        const bool over_element = view.tool == DrawingTool::Select && world &&
                                  hit_test_elements(view.drawing.elements, *world, 6.0f / view.zoom);
        g.set_cursor(drawing_cursor(view.tool, panning, over_element));
    }

    refresh_drawing_cache(view);
    dl->PushClipRect(rect.Min, rect.Max, true);
    const ImVec2 offset{rect.Min.x + view.pan.x, rect.Min.y + view.pan.y};
    if (shown.a == 255) paint_drawing_layer(kit, dl, view, dark, offset, shown);
    else paint_drawing_cache(kit, dl, view, dark, offset);
    paint_selection(view, dl, rect, theme, canvas);
    if (view.gesture && pointer) {
        if (const auto* box = std::get_if<drawing_gesture::BoxSelect>(&*view.gesture)) {
            const DrawingPoint a = to_screen(view, box->start, m);
            const ImRect sel(ImMin(ImVec2(a.x, a.y), *pointer), ImMax(ImVec2(a.x, a.y), *pointer));
            fill(dl, sel, 0.0f, theme.accent.scaled(0.08f));
            outline(dl, sel, 0.0f, 1.0f, theme.accent.scaled(0.6f));
        }
    }
    dl->PopClipRect();
    const DrawingPoint lo = to_world(view, m, m), hi = to_world(view, point_of(rect.Max), m);
    view.visible = ElementBox{lo.x, lo.y, hi.x, hi.y};

    const bool any_visible = std::any_of(view.drawing.elements.begin(), view.drawing.elements.end(),
                                         [](const DrawingElement& e) { return !e.isDeleted; });
    if (!any_visible && !view.gesture && !view.editing) {
        const GalleyPtr hint = layout_face_text(kit.face, kEmptyHint, theme.text_faint, false, 13.0f, 450.0f,
                                                std::max(rect.GetWidth() - 40.0f, 1.0f));
        const ImVec2 c = rect.GetCenter();
        draw_text(dl, hint, {c.x - width_of(hint) / 2, c.y - height_of(hint) / 2}, theme.text_faint);
    }
    layers.Merge(dl);
    if (view.gesture) g.request_repaint();
    return response;
}

}  // namespace tavrik
