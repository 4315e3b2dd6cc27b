#pragma once
// The state of one open drawing tab: the drawing, the style new elements take, the selection,
// the undo snapshots (the drawing's whole JSON text), the text being typed, the gesture in
// progress and the camera. Every change of the drawing raises `edits`; the application saves
// when it differs from the count it saved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>

#include "core/excalidraw/drawing.h"
#include "core/excalidraw/drawing_shapes.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/paint/kept_layer.h"

namespace tavrik {

enum class DrawingTool : std::uint8_t { Select, Hand, Rectangle, Diamond, Ellipse, Arrow, Line, Draw, Text, Eraser };

struct DrawingStyle {
    std::string strokeColor = "#1e1e1e";
    std::string backgroundColor = "transparent";
    std::string fillStyle = "solid";
    std::string strokeStyle = "solid";
    float strokeWidth = 2.0f;
    float roughness = 1.0f;
    float opacity = 100.0f;
    float fontSize = 20.0f;
    friend bool operator==(const DrawingStyle&, const DrawingStyle&) = default;
};

DrawingStyle default_drawing_style();

namespace drawing_gesture {
struct DrawShape {
    std::size_t index = 0;
    DrawingPoint start;
};
struct Freehand {
    std::size_t index = 0;
    DrawingPoint start;
};
struct MovedElement {
    std::size_t index = 0;
    float x = 0.0f, y = 0.0f;
};
struct Move {
    std::vector<MovedElement> elements;
    DrawingPoint start;
};
struct Resize {
    DrawingElement before;
    std::size_t index = 0;
    int handle = 0;  // 0 top-left, clockwise to 7 left-middle
};
struct BoxSelect {
    DrawingPoint start;
};
struct Pan {
    DrawingPoint start_screen;
    DrawingPoint start_pan;
};
struct Erase {};
}  // namespace drawing_gesture

using DrawingGesture = std::variant<drawing_gesture::DrawShape, drawing_gesture::Freehand, drawing_gesture::Move,
                                    drawing_gesture::Resize, drawing_gesture::BoxSelect, drawing_gesture::Pan,
                                    drawing_gesture::Erase>;

// Unix milliseconds: what `touch_element` stamps. Tests put in their own.
using DrawingClock = std::uint64_t (*)();
std::uint64_t system_clock_ms();

// One shape of the cache as triangles made at the origin, or painted anew every frame (text,
// pictures, and shapes too large to keep).
struct MeshPiece {
    std::uint32_t vtx_begin = 0, vtx_count = 0, idx_begin = 0, idx_count = 0;
    ImVec2 lo, hi;  // the triangles' bounds
    bool live = false;
};
// The cache's strokes and fills as triangles, kept until the shapes, the zoom, the canvas's
// darkness or the painter's texture and flags change: panning only moves them.
struct DrawingMeshes {
    std::uint64_t shapes_key = 0;
    std::size_t shape_count = 0;
    float zoom = 0, fringe = 0;
    float last_zoom = 0;  // the zoom of the last frame painted
    bool dark = false, made = false;
    int flags = 0;
    ImTextureRef texture;
    ImVec2 white, line_uv;
    std::vector<ImDrawVert> vtx;
    std::vector<ImDrawIdx> idx;
    std::vector<MeshPiece> pieces;  // one per shape of the cache, in its order
};

struct CacheMoment {
    std::uint64_t edits = 0;
    std::size_t elements = 0;
    const DrawingElement* first = nullptr;
    bool gesture = false;
    std::optional<std::string> editing;  // the id
    bool taken = false;
};

struct DrawingView {
    Drawing drawing;
    DrawingStyle style;
    std::vector<std::string> selection;
    std::vector<std::string> undo;  // oldest first
    std::vector<std::string> redo;  // newest last
    std::uint64_t cache_key = 0;
    std::vector<DrawingShape> cache;
    // What the key was last taken in: a frame with no change counted since, no gesture then
    // or now, and the same element being typed into keeps it without walking every element.
    CacheMoment cache_moment;
    DrawingMeshes meshes;
    KeptLayer layer;  // the painted shapes, which a pan moves as a whole
    std::optional<std::pair<std::string, std::string>> editing;  // element id, text typed so far
    std::optional<DrawingGesture> gesture;
    Id canvas_id = 0;
    DrawingPoint pan;
    std::uint64_t edits = 0;
    std::optional<ElementBox> visible;
    float zoom = 1.0f;
    bool fitted = false;
    bool stamps_open = false;
    DrawingTool tool = DrawingTool::Select;
    // A drawing whose file lost elements on reading: shown, never changed or saved.
    bool read_only = false;
    bool space_held = false;  // Space turns a drag into a pan
    DrawingClock clock = system_clock_ms;
};

DrawingView new_drawing_view(Drawing drawing, Id canvas_id);

inline constexpr std::size_t kDrawingUndoSteps = 200;
inline constexpr std::size_t kDrawingUndoBytes = std::size_t{64} << 20;

// Pushes the drawing's JSON text; the oldest snapshots go while more than 200 are kept or
// they hold more than 64 MiB (the newest always stays). Empties redo. False, and nothing
// kept, on a read-only view: the caller must not change the drawing.
bool drawing_undo_point(DrawingView& view);
// Takes back the newest snapshot: an action that ended without a change.
void drop_undo_point(DrawingView& view);
// True when the drawing changed.
bool drawing_undo(DrawingView& view);
bool drawing_redo(DrawingView& view);
// Puts a drawing read again (from disk, or changed by a plugin) in place, keeping the text
// being typed and the selected elements that are still there. One undo step takes back the
// other writer's change.
void reload_drawing(DrawingView& view, Drawing drawing);
// A plugin's pick: the elements with those ids become the selection.
void set_drawing_selection(DrawingView& view, const std::vector<std::string>& ids);

// The topmost live, unlocked element under the world point; a bound text answers for its
// container.
std::optional<std::size_t> hit_test_elements(const std::vector<DrawingElement>& elements, DrawingPoint p, float tolerance);
void erase_at(DrawingView& view, DrawingPoint p, float tolerance);

// The first element with the id.
DrawingElement* find_element(Drawing& drawing, std::string_view id);
const DrawingElement* find_element(const Drawing& drawing, std::string_view id);

}  // namespace tavrik
