#pragma once
// How much a frame painted: its shapes (draw commands with something to draw), the draw calls
// they take and the bytes of texture data sent to the graphics card, stored in the frame record
// after painting; with TAVRIK_PERF set, a frame at least that slow prints its report line.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include <imgui.h>

#include "ui/kit/paint/layers.h"

namespace tavrik {

struct PaintCounter {
    enum class Last : std::uint8_t { None, Callback, Texture };
    ImVec4 last_clip{};
    Last last = Last::None;
    ImTextureRef last_texture{};
    std::uint32_t shapes = 0;
    std::uint32_t draw_calls = 0;
};

// One draw command: one with a clip rectangle without area, or with nothing to draw, is passed
// over; a paint callback is a shape and a draw call of its own; a textured command is a shape,
// and a new draw call unless the one before had the same clip rectangle and texture.
void count_paint_batches(PaintCounter& counter, const ImVec4& clip, const ImDrawCmd& command);

struct PaintCounts {
    std::uint32_t shapes = 0;
    std::uint32_t draw_calls = 0;
};
// Every draw list of the frame in paint order; each list has vertices of its own, so its first
// command always starts a draw call.
PaintCounts count_frame_paint(const FrameDrawData& frame);

// Texture data sent to the graphics card (atlas and picture uploads), width × height × 4 bytes,
// summed until taken. Any thread may add.
void note_texture_upload(int width, int height);
std::uint64_t take_texture_uploads();
// The uploads noted so far: a change means some texture's pixels may have changed.
std::uint64_t texture_uploads_made();

// Runs after each frame is painted: stores the counts and the texture bytes in the frame record,
// then, when TAVRIK_PERF is set and the frame took at least that long, prints "tavrik: " and
// the frame's report line to `err`.
class PaintCountPlugin {
public:
    static constexpr std::string_view kName = "tavrik: paint count";
    void after_paint(const FrameDrawData& frame, std::FILE* err = stderr);
};

}  // namespace tavrik
