#pragma once
// Which pixels a frame changes. A frame is its draw lists' triangles in paint order, each with
// the scissor and the texture of its command. The frame painted before and the new one are
// compared from the front and from the back, and again within each pair of commands between
// those runs; only the triangles that differ, in either frame, can paint a pixel differently,
// so rectangles around them are the damage. Where the commands between those runs don't pair
// up, the draw lists are paired instead, by the draw list they were read from (a window keeps
// its list from frame to frame): a list new in this frame (a popup or a tooltip that opens) or
// gone since (one that closes) is damage where its triangles reach, and each pair of lists is
// compared as above. Clearing the damage and painting there the new frame's triangles that
// reach it, each under its own scissor cut to the damage and in paint order, turns the old
// picture into the new one exactly: every other pixel is covered by the same triangles, in the
// same order, in both frames.
//
// Pixels and scissors are the framebuffer's as ImGui's OpenGL 3 back end sets them: whole
// pixels, rows counted up from the bottom, each scissor rounded as the back end rounds it.
// Texture pixels are not compared: a frame after any texture changed is the caller's to paint
// whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <imgui.h>

#include "ui/kit/paint/occluders.h"

namespace tavrik {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 just past the last pixel
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    PixelRect cut_to(const PixelRect& other) const;
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect joined(const PixelRect& other) const;
    bool holds(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where the back end puts a frame's points: its display rectangle and scale, and the
// framebuffer's size in pixels.
struct PaintGeometry {
    ImVec2 display_pos{}, display_size{}, scale{};
    int width = 0, height = 0;
    friend bool operator==(const PaintGeometry&, const PaintGeometry&) = default;
};
PaintGeometry paint_geometry(const ImDrawData& data);

// The scissor the back end sets for a command's clip rectangle.
PixelRect backend_scissor(const PaintGeometry& g, const ImVec4& clip);
// A clip rectangle for which the back end sets `scissor` exactly; none when the floats cannot
// say it.
std::optional<ImVec4> clip_for_scissor(const PaintGeometry& g, const PixelRect& scissor);

// A run of triangles under one scissor and texture: one draw command.
struct PaintBatch {
    const ImDrawVert* vertices = nullptr;  // the command's first vertex
    const ImDrawIdx* indices = nullptr;    // its first index
    std::uint32_t triangles = 0;
    std::uint32_t list = 0;  // its draw list, in PaintBatches::lists
    PixelRect scissor;
    // The texture: its ImGui texture data, or the back end's texture named directly.
    std::uintptr_t texture = 0;
    const ImDrawCmd* command = nullptr;  // only in the frame being painted
};

// A draw list's buffers.
struct PaintList {
    std::uintptr_t id = 0;  // the draw list's address: the same list in the frame before has it
    const ImDrawVert* vertices = nullptr;
    std::size_t vertex_count = 0;
    const ImDrawIdx* indices = nullptr;
    std::size_t index_count = 0;
};

// The batches a frame paints, in order; commands with nothing to paint are left out.
struct PaintBatches {
    PaintGeometry geometry;
    std::vector<PaintList> lists;
    std::vector<PaintBatch> batches;
    bool has_callback = false;  // a paint callback draws what no triangle shows
    std::optional<OpaqueTexel> opaque;  // the atlas's white pixel, when the lists name it
};
void paint_batches(const ImDrawData& data, PaintBatches& out);

// The frame last painted, copied: what the next frame is compared with.
class PaintedLists {
public:
    void keep(const PaintBatches& frame);
    void forget() { kept_ = false; }
    bool kept() const { return kept_; }
    const PaintBatches& frame() const { return frame_; }

private:
    bool kept_ = false;
    PaintBatches frame_;
    std::vector<ImDrawVert> vertices_;
    std::vector<ImDrawIdx> indices_;
};

enum class Repaint : std::uint8_t { Nothing, Part, Whole };
struct Damage {
    Repaint repaint = Repaint::Whole;
    std::vector<PixelRect> rects;  // for a part: where to clear and paint, none overlapping
    std::int64_t area() const;
};

// Whole when nothing was kept, the geometry moved, either frame has a paint callback, or the
// damage covers at least `whole_share` of the framebuffer.
Damage frame_damage(const PaintedLists& before, const PaintBatches& now, double whole_share);

// The draw data that paints only the damage of a frame: for each command and each rectangle it
// reaches, a list with the command's triangles that reach it under its scissor cut to it, but
// those an opaque fill painted later covers there (ui/kit/paint/occluders.h).
class DamagePart {
public:
    // False when a cut scissor cannot be given to the back end exactly: paint the whole frame.
    bool cut(const ImDrawData& data, const PaintBatches& frame, const std::vector<PixelRect>& rects);
    ImDrawData& data() { return data_; }

private:
    std::vector<std::unique_ptr<ImDrawList>> lists_;
    ImDrawData data_;
    std::vector<std::vector<Occluder>> occluders_;  // for each rectangle
    std::vector<ImVec4> covers_;
};

}  // namespace tavrik
