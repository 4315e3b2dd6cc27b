#pragma once
// Painting one layer's shapes onto another, scaled and moved, with texts laid out again at the
// new size so they stay sharp (the welcome tour's miniature slides).
//
// A layer's shapes are kept per pass in the GUI context. The texts laid out again are kept in
// one process-wide cache per source layer, behind a lock; an entry unused for a few passes is
// dropped, and so is the cache of a layer that stopped being scaled.

#include <cstddef>
#include <vector>

#include <imgui.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

struct LayerText {
    LayoutJob job;
    ImVec2 at;
    Color32 colour;
    GalleyPtr galley;  // laid out when the text was scaled; none: lay the job out when painted
};

struct LayerShapes {
    std::vector<TriangleMesh> meshes;
    std::vector<LayerText> texts;
    bool empty() const { return meshes.empty() && texts.empty(); }
};

// This pass's shapes of the layer (empty at the start of every pass).
LayerShapes& layer_shapes(Id layer);
// Moves the source layer's shapes of this pass onto the target layer, transformed; the
// source is left empty, so a second call in the same pass moves nothing.
void paint_layer_scaled(Id source, Id target, LayerTransform transform);
// Paints the layer's shapes into a draw list.
void paint_layer(Id layer, ImDrawList* painter);

// Entries kept in the re-layout cache (all layers); for tests and the bound.
std::size_t scaled_text_cache_size();
inline constexpr std::uint64_t scaled_text_keep_passes = 3;

}  // namespace tavrik
