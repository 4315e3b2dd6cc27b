#pragma once
// The borderless full-screen ImGui window every frame draws into, at (0, 0) in points.

#include <imgui.h>

namespace tavrik {

void begin_root_window(ImVec2 size, ImVec2 padding);
void end_root_window();

}  // namespace tavrik
