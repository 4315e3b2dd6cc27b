#pragma once
// One frame of the drawing editor over a canvas rectangle: camera, pointer gestures, keys,
// painting, the text field, the tool bar, the style panel and the stamps panel.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/drawing/drawing_view.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/gui/cursor.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/hover_card.h"

namespace tavrik {

// A ready-made group of elements from a drawing library.
struct Stamp {
    std::string name;
    std::string library_label;  // consecutive stamps with one label share a heading
    std::vector<DrawingElement> elements;
};

struct DrawingToolButton {
    std::string plugin;
    std::string key;
    std::string label;
    Icon icon;
    std::optional<ItemCard> card;  // shown in place of the label's tip
};

struct DrawingToolbarExtras {
    std::vector<DrawingToolButton> buttons;
    std::vector<Stamp> stamps;
};

struct DrawingResponse {
    std::optional<std::pair<std::size_t, bool>> extra_button;  // index, context press
    bool changed = false;
};

DrawingResponse drawing_ui(DrawingView& view, const ImRect& rect, const KitContext& kit, const DrawingToolbarExtras& extras);

// Places the camera on the first frame: the whole drawing in view, zoom at most 1.
void place_drawing_camera(DrawingView& view, const ImRect& rect);

// The pointer over the canvas: the closed hand while panning, the move cursor over an element the
// select tool would take, the open hand for the hand tool, the text beam for text, the crosshair
// for every tool that draws.
CursorIcon drawing_cursor(DrawingTool tool, bool panning, bool over_element);
// Zooms about a screen point, keeping the world point under it; 0.1 to 8.
void zoom_drawing_about(DrawingView& view, const ImRect& rect, ImVec2 pointer, float factor);

// The tool bar's width: 10 tools and the extra slots.
float drawing_toolbar_width(const DrawingToolbarExtras& extras);

// A copy of the stamp's elements with fresh ids, centred in the visible part, selected.
void place_stamp(DrawingView& view, const Stamp& stamp);

}  // namespace tavrik
