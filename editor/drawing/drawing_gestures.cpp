#include "editor/drawing/drawing_gestures.h"

#include <algorithm>
#include <cmath>

#include "core/document/edit_text.h"
#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_copy.h"
#include "core/excalidraw/element_edits.h"
#include "editor/queries/drawing_queries.h"

namespace tavrik {
namespace {

namespace g = drawing_gesture;

bool listed(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void style_element(DrawingElement& e, const DrawingStyle& s) {
    e.strokeColor = s.strokeColor;
    e.backgroundColor = s.backgroundColor;
    e.fillStyle = s.fillStyle;
    e.strokeStyle = s.strokeStyle;
    e.strokeWidth = s.strokeWidth;
    e.roughness = s.roughness;
    e.opacity = s.opacity;
    e.fontSize = s.fontSize;
}

bool changed(DrawingView& view) {
    ++view.edits;
    return true;
}

// An erase ends with a change only when it deleted something.
bool erase_done(DrawingView& view) {
    if (!view.undo.empty() && view.undo.back() == write_drawing(view.drawing)) {
        drop_undo_point(view);
        return false;
    }
    return changed(view);
}

void start_text_edit(DrawingView& view, const std::string& id, std::string text, const TextMeasure& measure) {
    finish_text_edit(view, measure);
    if (!drawing_undo_point(view)) return;
    view.selection.clear();
    view.editing = std::pair{id, std::move(text)};
}

std::size_t text_line_count(std::string_view text) { return std::max<std::size_t>(1, drawing_text_lines(text).size()); }

}  // namespace

std::optional<ElementKind> tool_kind(DrawingTool tool) {
    switch (tool) {
        case DrawingTool::Rectangle: return ElementKind::rectangle;
        case DrawingTool::Diamond: return ElementKind::diamond;
        case DrawingTool::Ellipse: return ElementKind::ellipse;
        case DrawingTool::Arrow: return ElementKind::arrow;
        case DrawingTool::Line: return ElementKind::line;
        case DrawingTool::Draw: return ElementKind::freedraw;
        default: return std::nullopt;
    }
}

DrawingPoint to_screen(const DrawingView& view, DrawingPoint w, DrawingPoint m) {
    return {m.x + view.pan.x + w.x * view.zoom, m.y + view.pan.y + w.y * view.zoom};
}

DrawingPoint to_world(const DrawingView& view, DrawingPoint s, DrawingPoint m) {
    return {(s.x - m.x - view.pan.x) / view.zoom, (s.y - m.y - view.pan.y) / view.zoom};
}

std::vector<DrawingPoint> handle_points(const DrawingView& view, const ElementBox& box, DrawingPoint m) {
    const DrawingPoint a = to_screen(view, {box.min_x, box.min_y}, m), b = to_screen(view, {box.max_x, box.max_y}, m);
    const float l = a.x - 4, t = a.y - 4, r = b.x + 4, bt = b.y + 4, cx = (l + r) / 2, cy = (t + bt) / 2;
    return {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, bt}, {cx, bt}, {l, bt}, {l, cy}};
}

void drag_started(DrawingView& view, const DragInput& in) {
    if (in.pan || view.tool == DrawingTool::Hand) {
        view.gesture = g::Pan{in.screen, view.pan};
        return;
    }
    if (view.read_only) return;
    const DrawingPoint p = in.world;
    std::vector<DrawingElement>& elements = view.drawing.elements;
    if (view.tool == DrawingTool::Select) {
        if (view.selection.size() == 1) {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (elements[i].id != view.selection[0]) continue;
                if (is_linear_kind(elements[i].kind)) break;
                const std::vector<DrawingPoint> handles = handle_points(view, element_bounds(elements[i]), in.canvas_min);
                const DrawingPoint s = to_screen(view, p, in.canvas_min);
                for (int h = 0; h < 8; ++h) {
                    if (std::hypot(handles[h].x - s.x, handles[h].y - s.y) < in.handle_reach) {
                        drawing_undo_point(view);
                        view.gesture = g::Resize{elements[i], i, h};
                        return;
                    }
                }
                break;
            }
        }
        if (std::optional<std::size_t> hit = hit_test_elements(elements, p, 6.0f / view.zoom)) {
            const std::string& id = elements[*hit].id;
            if (!listed(view.selection, id)) {
                if (!in.shift) view.selection.clear();
                view.selection.push_back(id);
            }
            drawing_undo_point(view);
            g::Move move{{}, p};
            for (const ElementStart& start : selected_element_starts(view.selection, elements))
                move.elements.push_back({start.index, start.x, start.y});
            view.gesture = std::move(move);
            return;
        }
        if (!in.shift) view.selection.clear();
        view.gesture = g::BoxSelect{p};
        return;
    }
    if (std::optional<ElementKind> kind = tool_kind(view.tool)) {
        drawing_undo_point(view);
        DrawingElement e = new_element(*kind, p.x, p.y, 0, 0);
        style_element(e, view.style);
        e.rounded = *kind == ElementKind::rectangle;
        if (*kind == ElementKind::arrow || *kind == ElementKind::line) e.points = {{0, 0}, {0, 0}};
        if (*kind == ElementKind::freedraw) e.points = {{0, 0}};
        if (*kind == ElementKind::arrow) e.endArrowhead = "arrow";
        elements.push_back(std::move(e));
        view.selection.clear();
        const std::size_t index = elements.size() - 1;
        if (*kind == ElementKind::freedraw) view.gesture = g::Freehand{index, p};
        else view.gesture = g::DrawShape{index, p};
        return;
    }
    if (view.tool == DrawingTool::Eraser) {
        drawing_undo_point(view);
        view.gesture = g::Erase{};
        erase_at(view, p, 6.0f / view.zoom);
    }
}

void drag_moved(DrawingView& view, DrawingPoint p, DrawingPoint screen, bool shift) {
    if (!view.gesture) return;
    std::vector<DrawingElement>& elements = view.drawing.elements;
    if (auto* d = std::get_if<g::DrawShape>(&*view.gesture)) {
        if (d->index >= elements.size()) return;
        DrawingElement& e = elements[d->index];
        float dx = p.x - d->start.x, dy = p.y - d->start.y;
        if (e.kind == ElementKind::arrow || e.kind == ElementKind::line) {
            e.points = {{0, 0}, {dx, dy}};
            e.width = std::fabs(dx);
            e.height = std::fabs(dy);
            return;
        }
        if (shift) {
            const float side = std::max(std::fabs(dx), std::fabs(dy));
            dx = std::copysign(side, dx);
            dy = std::copysign(side, dy);
        }
        e.x = std::min(d->start.x, d->start.x + dx);
        e.y = std::min(d->start.y, d->start.y + dy);
        e.width = std::fabs(dx);
        e.height = std::fabs(dy);
    } else if (auto* f = std::get_if<g::Freehand>(&*view.gesture)) {
        if (f->index >= elements.size()) return;
        DrawingElement& e = elements[f->index];
        const DrawingPoint q{p.x - e.x, p.y - e.y};
        if (!e.points.empty() && std::hypot(e.points.back().x - q.x, e.points.back().y - q.y) <= 1.5f) return;
        e.points.push_back(q);
        float lo_x = e.points[0].x, hi_x = lo_x, lo_y = e.points[0].y, hi_y = lo_y;
        for (const DrawingPoint& pt : e.points) {
            lo_x = std::min(lo_x, pt.x);
            hi_x = std::max(hi_x, pt.x);
            lo_y = std::min(lo_y, pt.y);
            hi_y = std::max(hi_y, pt.y);
        }
        e.width = hi_x - lo_x;
        e.height = hi_y - lo_y;
    } else if (auto* m = std::get_if<g::Move>(&*view.gesture)) {
        for (const g::MovedElement& moved : m->elements) {
            if (moved.index >= elements.size()) continue;
            elements[moved.index].x = moved.x + (p.x - m->start.x);
            elements[moved.index].y = moved.y + (p.y - m->start.y);
        }
        center_bound_text(elements);
    } else if (auto* r = std::get_if<g::Resize>(&*view.gesture)) {
        if (r->index >= elements.size()) return;
        const ElementBox b = element_bounds(r->before);
        const int h = r->handle;
        const float left = (h == 0 || h == 6 || h == 7) ? p.x : b.min_x;
        const float right = (h == 2 || h == 3 || h == 4) ? p.x : b.max_x;
        const float top = (h == 0 || h == 1 || h == 2) ? p.y : b.min_y;
        const float bottom = (h == 4 || h == 5 || h == 6) ? p.y : b.max_y;
        DrawingElement& e = elements[r->index];
        e.x = std::min(left, right);
        e.y = std::min(top, bottom);
        e.width = std::max(std::fabs(right - left), 1.0f);
        e.height = std::max(std::fabs(bottom - top), 1.0f);
        if (e.kind == ElementKind::text)
            e.fontSize = std::clamp(e.height * r->before.fontSize / (b.max_y - b.min_y), 4.0f, 400.0f);
        center_bound_text(elements);
    } else if (auto* pan = std::get_if<g::Pan>(&*view.gesture)) {
        view.pan = {pan->start_pan.x + screen.x - pan->start_screen.x, pan->start_pan.y + screen.y - pan->start_screen.y};
    } else if (std::holds_alternative<g::Erase>(*view.gesture)) {
        erase_at(view, p, 6.0f / view.zoom);
    }
}

bool drag_stopped(DrawingView& view, std::optional<DrawingPoint> p) {
    if (!view.gesture) return false;
    const DrawingGesture gesture = std::move(*view.gesture);
    view.gesture.reset();
    std::vector<DrawingElement>& elements = view.drawing.elements;
    const auto shape_done = [&](std::size_t index) {
        if (index >= elements.size()) return false;
        DrawingElement& e = elements[index];
        bool keep = true;
        if (e.kind == ElementKind::arrow || e.kind == ElementKind::line)
            keep = e.points.size() >= 2 && std::hypot(e.width, e.height) >= 2.0f;
        else if (e.kind != ElementKind::freedraw)
            keep = e.width >= 2.0f || e.height >= 2.0f;
        if (!keep) {
            elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
            drop_undo_point(view);
            return false;
        }
        touch_element(e, view.clock());
        view.selection = {e.id};
        if (view.tool != DrawingTool::Draw) view.tool = DrawingTool::Select;
        return changed(view);
    };
    if (const auto* d = std::get_if<g::DrawShape>(&gesture)) return shape_done(d->index);
    if (const auto* f = std::get_if<g::Freehand>(&gesture)) return shape_done(f->index);
    if (const auto* r = std::get_if<g::Resize>(&gesture)) {
        if (r->index < elements.size()) touch_element(elements[r->index], view.clock());
        return changed(view);
    }
    if (const auto* m = std::get_if<g::Move>(&gesture)) {
        bool moved = false;
        for (const g::MovedElement& e : m->elements)
            moved = moved || (e.index < elements.size() && (elements[e.index].x != e.x || elements[e.index].y != e.y));
        if (!moved) {
            drop_undo_point(view);
            return false;
        }
        for (const g::MovedElement& e : m->elements)
            if (e.index < elements.size()) touch_element(elements[e.index], view.clock());
        return changed(view);
    }
    if (const auto* box = std::get_if<g::BoxSelect>(&gesture)) {
        if (!p) return false;
        const float lo_x = std::min(box->start.x, p->x), hi_x = std::max(box->start.x, p->x);
        const float lo_y = std::min(box->start.y, p->y), hi_y = std::max(box->start.y, p->y);
        for (const DrawingElement& e : elements) {
            if (e.isDeleted || e.containerId || listed(view.selection, e.id)) continue;
            const ElementBox b = element_bounds(e);
            if (b.min_x >= lo_x && b.max_x <= hi_x && b.min_y >= lo_y && b.max_y <= hi_y) view.selection.push_back(e.id);
        }
        return false;
    }
    if (std::holds_alternative<g::Erase>(gesture)) return erase_done(view);
    return false;
}

bool canvas_clicked(DrawingView& view, DrawingPoint p, bool shift, const TextMeasure& measure) {
    std::vector<DrawingElement>& elements = view.drawing.elements;
    switch (view.tool) {
        case DrawingTool::Eraser:
            if (!drawing_undo_point(view)) return false;
            erase_at(view, p, 6.0f / view.zoom);
            return erase_done(view);
        case DrawingTool::Text: {
            const bool ended = finish_text_edit(view, measure);
            if (!drawing_undo_point(view)) return ended;
            DrawingElement e = new_element(ElementKind::text, p.x, p.y, 10, view.style.fontSize * 1.25f);
            style_element(e, view.style);
            view.editing = std::pair{e.id, std::string()};
            elements.push_back(std::move(e));
            return ended;
        }
        case DrawingTool::Select: {
            const std::optional<std::size_t> hit = hit_test_elements(elements, p, 6.0f / view.zoom);
            if (!hit) {
                if (!shift) view.selection.clear();
            } else if (!shift) {
                view.selection = {elements[*hit].id};
            } else if (listed(view.selection, elements[*hit].id)) {
                std::erase(view.selection, elements[*hit].id);
            } else {
                view.selection.push_back(elements[*hit].id);
            }
            return false;
        }
        default:
            return false;
    }
}

bool canvas_double_clicked(DrawingView& view, DrawingPoint p, const TextMeasure& measure) {
    if (view.read_only) return false;
    const std::vector<DrawingElement>& elements = view.drawing.elements;
    const std::optional<std::size_t> hit = hit_test_elements(elements, p, 6.0f / view.zoom);
    if (!hit) return false;
    const DrawingElement* text = nullptr;
    if (elements[*hit].kind == ElementKind::text) {
        text = &elements[*hit];
    } else {
        for (const DrawingElement& e : elements)
            if (!e.isDeleted && e.kind == ElementKind::text && e.containerId == elements[*hit].id) {
                text = &e;
                break;
            }
    }
    if (!text) return false;
    const std::string id = text->id, current = text->text;
    const bool ended = finish_text_edit(view, measure);
    start_text_edit(view, id, current, measure);
    return ended;
}

bool finish_text_edit(DrawingView& view, const TextMeasure& measure) {
    if (!view.editing) return false;
    const auto [id, typed] = std::move(*view.editing);
    view.editing.reset();
    DrawingElement* e = find_element(view.drawing, id);
    if (!e) return false;
    if (is_blank_text(typed)) {
        remove_drawing_elements(view.drawing.elements, {id});
    } else if (typed != e->text) {
        set_element_text(*e, typed);
        const float s = std::clamp(e->fontSize, 1.0f, kDrawingMaxFontSize);
        const auto [mw, mh] = measure ? measure(typed, s) : std::pair{0.0f, 0.0f};
        const float r = e->fontSize / s;
        e->width = std::max(mw * r, 4.0f);
        e->height = std::max(static_cast<float>(text_line_count(typed)) * e->fontSize * 1.25f, mh * r);
        touch_element(*e, view.clock());
        center_bound_text(view.drawing.elements);
    }
    if (!view.undo.empty() && view.undo.back() == write_drawing(view.drawing)) {
        drop_undo_point(view);
        return false;
    }
    if (const DrawingElement* kept = find_element(view.drawing, id)) {
        view.selection = {kept->containerId ? *kept->containerId : kept->id};
        view.tool = DrawingTool::Select;
    }
    return changed(view);
}

bool delete_selection(DrawingView& view) {
    if (view.selection.empty() || !drawing_undo_point(view)) return false;
    for (DrawingElement& e : view.drawing.elements) {
        if (listed(view.selection, e.id) || (e.containerId && listed(view.selection, *e.containerId))) {
            e.isDeleted = true;
            touch_element(e, view.clock());
        }
    }
    view.selection.clear();
    return changed(view);
}

bool duplicate_selection(DrawingView& view) {
    if (view.selection.empty() || !drawing_undo_point(view)) return false;
    std::vector<DrawingElement> copies = copy_elements(copy_selected_elements(view.drawing.elements, view.selection));
    for (DrawingElement& c : copies) {
        c.x += 10;
        c.y += 10;
    }
    view.selection = top_level_element_ids(copies);
    for (DrawingElement& c : copies) view.drawing.elements.push_back(std::move(c));
    return changed(view);
}

void select_all_elements(DrawingView& view) { view.selection = live_element_ids(view.drawing.elements); }

bool apply_style(DrawingView& view, const DrawingStyle& style) {
    view.style = style;
    bool any = false;
    for (const std::string& id : view.selection) any = any || find_element(view.drawing, id);
    if (!any || !drawing_undo_point(view)) return false;
    for (const std::string& id : view.selection) {
        DrawingElement* e = find_element(view.drawing, id);
        if (!e) continue;
        e->strokeColor = style.strokeColor;
        if (e->kind == ElementKind::text) {
            if (e->fontSize != style.fontSize) {
                const float ratio = style.fontSize / std::max(e->fontSize, 1.0f);
                e->width *= ratio;
                e->height *= ratio;
                e->fontSize = style.fontSize;
            }
        } else {
            e->backgroundColor = style.backgroundColor;
            e->fillStyle = style.fillStyle;
            e->strokeWidth = style.strokeWidth;
            e->strokeStyle = style.strokeStyle;
            e->roughness = style.roughness;
        }
        e->opacity = style.opacity;
        touch_element(*e, view.clock());
    }
    return changed(view);
}

}  // namespace tavrik
