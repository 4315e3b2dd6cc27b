#pragma once
// Painting one layer's shapes onto another, scaled and moved, with texts laid out again at the
// new size so they stay sharp (the welcome tour's slides, drawn at design size and shown at the
// window's zoom).
//
// A layer's shapes are kept per pass in the GUI context, in the order they were painted: pieces
// of painted geometry (one draw command's vertices, clip rectangle and texture) and texts (the
// job, where, the colour and the clip rectangle). What is painted into a draw list while a
// `LayerRecording` names it becomes the layer's shapes instead of staying in the list.
//
// The texts laid out again are kept in one process-wide cache per source layer, behind a lock;
// an entry unused for a few passes is dropped, and so is the cache of a layer that stopped
// being scaled.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <imgui.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

// A paint layer: an id and a layer order.
struct PaintLayer {
    Id id = 0;
    Layer order = Layer::Middle;
    friend bool operator==(const PaintLayer&, const PaintLayer&) = default;
};

struct LayerPiece {
    ImVec4 clip;
    ImTextureRef texture;
    std::vector<ImDrawVert> vertices;
    std::vector<std::uint32_t> indices;  // into `vertices`, three a triangle
};

struct LayerText {
    LayoutJob job;
    ImVec2 at;
    Color32 colour;  // for the sections in the placeholder colour
    ImVec4 clip;
    GalleyPtr galley;  // laid out when the text was scaled; none: lay the job out when painted
    // The room the text took as painted, which the scaled text keeps: its widest row and its
    // rows; none: as the scaled layout falls.
    std::optional<float> drawn_width = std::nullopt;
    std::size_t drawn_rows = 0;
};

using LayerShape = std::variant<LayerPiece, LayerText>;

struct LayerShapes {
    std::vector<LayerShape> shapes;
    bool empty() const { return shapes.empty(); }
};

// This pass's shapes of the layer (empty at the start of every pass).
LayerShapes& layer_shapes(PaintLayer layer);

// While it lives, what is painted into `list` is recorded; when it ends, everything painted
// since it began is taken out of the list and appended to the layer's shapes.
class LayerRecording final : public TextRecorder {
public:
    LayerRecording(PaintLayer layer, ImDrawList* list);
    ~LayerRecording() override;

    void record(ImDrawList* list, ImVec2 pos, const Galley& galley, Color32 fallback) override;

private:
    PaintLayer layer_;
    ImDrawList* list_;
    int first_command_;
    int first_vertex_;
    int first_index_;
    unsigned int vertex_index_;
    unsigned int vertex_offset_;
    std::vector<LayerText> texts_;
};

// Moves the source layer's shapes of this pass onto the end of the target layer's, transformed:
// p' = p * scale + translation, texts laid out again at the scaled size. The source is left
// empty, so a second call in the same pass moves nothing.
void paint_layer_scaled(PaintLayer source, PaintLayer target, LayerTransform transform);
// Paints the layer's shapes into a draw list, in order.
void paint_layer(PaintLayer layer, ImDrawList* painter);

// Entries kept in the re-layout caches (all layers); for tests and the bound.
std::size_t scaled_text_cache_size();
inline constexpr std::uint64_t scaled_text_keep_passes = 3;

}  // namespace tavrik
