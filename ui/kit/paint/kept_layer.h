#pragma once
// Pixels painted once and kept in a texture between frames: a frame that only moves them (a pan)
// draws one textured rectangle, moved by whole pixels, and paints anew only the strips it newly
// shows. The texture is filled from the back buffer while the frame is painted (a paint callback
// placed after the layer's triangles), so it holds exactly what a frame painted there; drawn
// back at whole pixels it shows the same pixels. What the layer shows is named by a key (its
// content, zoom, background and darkness): a frame whose key differs paints the layer anew.
//
// Without a texture maker that copies the screen (headless), every frame paints anew.

#include <cstdint>
#include <memory>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct KeptLayerKey {
    std::uint64_t content = 0;
    float zoom = 0;
    std::uint32_t background = 0;  // the colour under it, kept with it
    bool dark = false;
    friend bool operator==(const KeptLayerKey&, const KeptLayerKey&) = default;
};

// What a frame does with the layer over `area`.
struct KeptLayerPlan {
    bool reuse = false;          // the kept pixels are drawn, moved by `shift` points
    ImVec2 shift;
    std::vector<ImRect> fresh;   // painted anew: all of the area unless reused, else what it newly shows
    bool capture = false;        // the area's pixels are kept once painted
};

struct KeptLayerState;

class KeptLayer {
public:
    // `origin` is the point the layer's content moves with; `settled`: the content is at rest (no
    // gesture or zoom under way), so that keeping it is worth a copy.
    KeptLayerPlan plan(const ImRect& area, ImVec2 origin, const KeptLayerKey& key, bool settled);
    // Draws the kept pixels moved as the plan says; nothing unless it reuses them.
    void paint_kept(ImDrawList* dl, const KeptLayerPlan& plan) const;
    // After the layer's triangles: the area's pixels as painted so far go into the texture,
    // held for the key and origin, when the frame is painted.
    void capture(ImDrawList* dl, const ImRect& area, ImVec2 origin, const KeptLayerKey& key);

    // The texture and whether it holds pixels for the key; for tests.
    ImTextureID texture() const;
    bool holds(const KeptLayerKey& key) const;

private:
    std::shared_ptr<KeptLayerState> state_;
};

}  // namespace tavrik
