#pragma once
// What an icon drawing hands its shapes to: lines, polylines (open or closed, optionally
// filled), rings, dots, boxes (stroked on the middle of their outline), bars, fans and
// centred glyphs. `DrawListCanvas` paints them into an ImGui draw list; tests record them.

#include <span>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/shapes.h"

namespace tavrik {

class IconCanvas {
public:
    virtual ~IconCanvas() = default;
    // Device pixels per point, for the drawings that sit their strokes on the pixel grid.
    virtual float pixels_per_point() const = 0;
    virtual void line(ImVec2 from, ImVec2 to, float width, Color32 color) = 0;
    // A transparent `fill` leaves the inside empty; a zero `width` draws no stroke.
    virtual void path(std::span<const ImVec2> points, bool closed, float width, Color32 stroke,
                      Color32 fill) = 0;
    virtual void ring(ImVec2 centre, float radius, float width, Color32 color) = 0;
    virtual void dot(ImVec2 centre, float radius, Color32 color) = 0;
    virtual void box(const ImRect& rect, CornerRadii radii, float width, Color32 color) = 0;
    virtual void bar(const ImRect& rect, CornerRadii radii, Color32 color) = 0;
    // Triangles (centre, rim[i], rim[i + 1]), closing with (centre, rim[n - 1], rim[0]).
    virtual void fan(ImVec2 centre, std::span<const ImVec2> rim, Color32 color) = 0;
    // Text in the proportional font, its centre at `centre`.
    virtual void glyphs(std::string_view text, float size, ImVec2 centre, Color32 color) = 0;
};

class DrawListCanvas final : public IconCanvas {
public:
    // Pixels per point from the GUI context when there is one, else 1.
    explicit DrawListCanvas(ImDrawList* dl);
    DrawListCanvas(ImDrawList* dl, float pixels_per_point) : dl_(dl), ppp_(pixels_per_point) {}

    float pixels_per_point() const override { return ppp_; }
    void line(ImVec2 from, ImVec2 to, float width, Color32 color) override;
    void path(std::span<const ImVec2> points, bool closed, float width, Color32 stroke, Color32 fill) override;
    void ring(ImVec2 centre, float radius, float width, Color32 color) override;
    void dot(ImVec2 centre, float radius, Color32 color) override;
    void box(const ImRect& rect, CornerRadii radii, float width, Color32 color) override;
    void bar(const ImRect& rect, CornerRadii radii, Color32 color) override;
    void fan(ImVec2 centre, std::span<const ImVec2> rim, Color32 color) override;
    void glyphs(std::string_view text, float size, ImVec2 centre, Color32 color) override;

private:
    ImDrawList* dl_;
    float ppp_ = 1.0f;
};

}  // namespace tavrik
