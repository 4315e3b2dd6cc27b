#pragma once
// Putting a drawing on the screen: drawing colours as screen colours, one shape at an offset
// and scale, and the cache of the visible elements' shapes with its key.

#include <cstdint>
#include <string_view>

#include <imgui.h>

#include "core/excalidraw/drawing_shapes.h"
#include "editor/drawing/drawing_view.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

// "transparent" is clear; on a dark canvas a colour is first turned by dark_color; "#" and
// hex digits are opaque; anything else is grey #a0a0a0.
Color32 display_color(std::string_view color, bool dark);

void paint_drawing_shape(const KitContext& kit, ImDrawList* painter, const DrawingShape& shape, bool dark,
                         ImVec2 offset, float scale);

// Paints the cache's shapes in order at the offset and the view's zoom, through its meshes,
// made again first when they no longer fit the painter, the zoom or the darkness.
void paint_drawing_cache(const KitContext& kit, ImDrawList* painter, DrawingView& view, bool dark, ImVec2 offset);
// The cache's shapes over the painter's clip, on a canvas of one opaque colour: through the
// view's kept layer, which a pan moves as a whole, painting anew only what it newly shows; the
// layer is painted anew when the shapes, the zoom, the darkness or the canvas colour change.
void paint_drawing_layer(const KitContext& kit, ImDrawList* painter, DrawingView& view, bool dark, ImVec2 offset,
                         Color32 canvas);

// A hash of the editing state and of every visible element's painted fields.
std::uint64_t drawing_cache_key(const DrawingView& view);
// Rebuilds the cache when its key moved or it is empty. True when it was rebuilt. The key is
// taken again only after a change counted in `edits`, during a gesture or when the element
// being typed into changes: a caller that changes the drawing otherwise raises `edits`.
bool refresh_drawing_cache(DrawingView& view);

}  // namespace tavrik
