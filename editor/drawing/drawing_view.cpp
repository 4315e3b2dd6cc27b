#include "editor/drawing/drawing_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_edits.h"
#include "editor/queries/drawing_queries.h"

namespace tavrik {
namespace {

void replace_drawing(DrawingView& view, Drawing drawing) {
    view.drawing = std::move(drawing);
    view.selection.clear();
    view.gesture.reset();
    ++view.edits;
}

float segment_distance(DrawingPoint p, DrawingPoint a, DrawingPoint b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float l2 = dx * dx + dy * dy;
    float t = l2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool element_hit(const DrawingElement& e, DrawingPoint p, float tol) {
    const ElementBox b = element_bounds(e);
    const float cx = (b.min_x + b.max_x) / 2, cy = (b.min_y + b.max_y) / 2;
    const float c = std::cos(e.angle), s = std::sin(e.angle);
    const DrawingPoint q{cx + c * (p.x - cx) + s * (p.y - cy), cy - s * (p.x - cx) + c * (p.y - cy)};
    if (is_linear_kind(e.kind)) {
        if (e.points.empty()) return false;
        const float reach = tol + e.strokeWidth;
        const auto abs_point = [&](std::size_t i) { return DrawingPoint{e.x + e.points[i].x, e.y + e.points[i].y}; };
        if (e.points.size() == 1) return segment_distance(q, abs_point(0), abs_point(0)) <= reach;
        for (std::size_t i = 0; i + 1 < e.points.size(); ++i)
            if (segment_distance(q, abs_point(i), abs_point(i + 1)) <= reach) return true;
        return false;
    }
    return q.x >= b.min_x - tol && q.x <= b.max_x + tol && q.y >= b.min_y - tol && q.y <= b.max_y + tol;
}

std::size_t snapshot_bytes(const std::vector<std::string>& list) {
    std::size_t total = 0;
    for (const std::string& s : list) total += s.size();
    return total;
}

}  // namespace

DrawingStyle default_drawing_style() { return {}; }

std::uint64_t system_clock_ms() {
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

DrawingView new_drawing_view(Drawing drawing, Id canvas_id) {
    DrawingView view;
    view.drawing = std::move(drawing);
    view.style = default_drawing_style();
    view.canvas_id = canvas_id;
    return view;
}

bool drawing_undo_point(DrawingView& view) {
    if (view.read_only) return false;
    view.undo.push_back(write_drawing(view.drawing));
    std::size_t bytes = snapshot_bytes(view.undo);
    std::size_t drop = 0;
    while (view.undo.size() - drop > 1 && (view.undo.size() - drop > kDrawingUndoSteps || bytes > kDrawingUndoBytes)) {
        bytes -= view.undo[drop].size();
        ++drop;
    }
    view.undo.erase(view.undo.begin(), view.undo.begin() + static_cast<std::ptrdiff_t>(drop));
    view.redo.clear();
    return true;
}

void drop_undo_point(DrawingView& view) {
    if (!view.undo.empty()) view.undo.pop_back();
}

bool drawing_undo(DrawingView& view) {
    if (view.read_only || view.undo.empty()) return false;
    Result<DrawingRead> read = read_drawing(view.undo.back());
    std::string snapshot = std::move(view.undo.back());
    view.undo.pop_back();
    if (!read) return false;
    view.redo.push_back(write_drawing(view.drawing));
    replace_drawing(view, std::move(read->drawing));
    return true;
}

bool drawing_redo(DrawingView& view) {
    if (view.read_only || view.redo.empty()) return false;
    Result<DrawingRead> read = read_drawing(view.redo.back());
    view.redo.pop_back();
    if (!read) return false;
    view.undo.push_back(write_drawing(view.drawing));
    replace_drawing(view, std::move(read->drawing));
    return true;
}

void reload_drawing(DrawingView& view, Drawing drawing) {
    std::optional<DrawingElement> typing;
    if (view.editing) {
        if (const DrawingElement* e = find_element(view.drawing, view.editing->first)) typing = *e;
    }
    // The other writer's change is one undo step, so undo never silently reverts it.
    if (!view.read_only) {
        const std::vector<std::string> redo = std::move(view.redo);
        drawing_undo_point(view);
        view.redo = redo;
    }
    if (typing && !find_element(drawing, typing->id)) drawing.elements.push_back(std::move(*typing));
    view.drawing = std::move(drawing);
    // What is still there stays selected, so a plugin's change keeps the person's pick.
    view.selection = existing_element_ids(view.selection, view.drawing.elements);
    view.gesture.reset();
}

void set_drawing_selection(DrawingView& view, const std::vector<std::string>& ids) { view.selection = ids; }

std::optional<std::size_t> hit_test_elements(const std::vector<DrawingElement>& elements, DrawingPoint p, float tolerance) {
    for (std::size_t i = elements.size(); i-- > 0;) {
        const DrawingElement& e = elements[i];
        if (e.isDeleted || e.locked || !element_hit(e, p, tolerance)) continue;
        if (!e.containerId) return i;
        for (std::size_t j = 0; j < elements.size(); ++j) {
            if (elements[j].isDeleted || elements[j].id != *e.containerId) continue;
            if (elements[j].locked) return std::nullopt;
            return j;
        }
        return i;
    }
    return std::nullopt;
}

void erase_at(DrawingView& view, DrawingPoint p, float tolerance) {
    const std::optional<std::size_t> hit = hit_test_elements(view.drawing.elements, p, tolerance);
    if (!hit) return;
    const std::string id = view.drawing.elements[*hit].id;
    for (DrawingElement& e : view.drawing.elements) {
        if (e.id == id || (e.containerId && *e.containerId == id)) {
            e.isDeleted = true;
            touch_element(e, view.clock());
        }
    }
    std::erase(view.selection, id);
}

DrawingElement* find_element(Drawing& drawing, std::string_view id) {
    for (DrawingElement& e : drawing.elements)
        if (e.id == id) return &e;
    return nullptr;
}

const DrawingElement* find_element(const Drawing& drawing, std::string_view id) {
    for (const DrawingElement& e : drawing.elements)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace tavrik
