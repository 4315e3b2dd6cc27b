#pragma once
// One slide of the welcome tour: a stage across the top where a small scene plays as a pure
// function of t, the slide's title under it and three hint rows. Each kind of slide has its own
// scene; a still tour shows every scene at its final moment.

#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/looks/onboarding/welcome_drawing.h"
#include "ui/looks/onboarding/welcome_tour.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

// The moment each scene is finished, shown when motion is off.
double slide_final_time(SlideKind kind);

void welcome_slides(const KitContext& kit, const ImRect& content, const WelcomeSlide& slide, const ChordSource& chords,
                    bool still, double t);

// Scenes, drawn into the stage rectangle at t.
void writing_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t);
void finding_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t);
void boards_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t);
// Its drawing elements come from the drawing model, through `shapes`.
void drawing_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t,
                   const DrawingShapes& shapes = excalidraw_shapes());
void together_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t);
void looks_scene(const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t);

// The drawn mouse pointer with its tip at p.
void paint_pointer(ImDrawList* dl, ImVec2 p);

// Scene pieces.
namespace scene {
void fade_vertices(ImDrawList* dl, int first, float opacity);
// Runs `draw`, then fades what it painted to `opacity`; nothing when the opacity is 0 or less.
template <typename Draw>
void with_opacity(ImDrawList* dl, float opacity, Draw&& draw) {
    if (!(opacity > 0.0f)) return;
    const int first = dl->VtxBuffer.Size;
    draw();
    fade_vertices(dl, first, opacity);
}
// An icon of `size` points centred on c.
void icon_at(const KitContext& kit, ImDrawList* dl, Icon icon, ImVec2 c, float size, Color32 tint);
// A text in the kit's face, wrapped at `wrap` points.
GalleyPtr text_at(const KitContext& kit, std::string_view text, float size, float weight, Color32 colour,
                  float wrap = 600.0f);
// A text with its left edge at x, centred on the line y; gives its right edge.
float text_centred_on(ImDrawList* dl, const GalleyPtr& g, float x, float y, Color32 colour);
}  // namespace scene

}  // namespace tavrik
