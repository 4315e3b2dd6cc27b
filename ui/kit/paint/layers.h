#pragma once
// Painting layers, lowest first: background, middle (the current window), foreground and
// tooltip. ImGui has one foreground list per frame; the tooltip layer is our own list drawn
// after it.

#include <cstdint>
#include <vector>

#include <imgui.h>

namespace tavrik {

enum class Layer : std::uint8_t { Background, Middle, Foreground, Tooltip };

ImDrawList* layer_painter(Layer layer);

// ImGui's draw data for this frame with the tooltip layer appended. Valid until the next frame.
struct FrameDrawData {
    std::vector<ImDrawList*> lists;
    ImDrawData data;
};
void collect_draw_data(FrameDrawData& out);

}  // namespace tavrik
