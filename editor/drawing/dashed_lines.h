#pragma once
// Dashed, dotted and solid polylines painted only where they can show: each segment is cut to
// the painter's clip first, so a line of any length or any distance from the view costs no more
// than the part of it on screen. The pattern runs on from segment to segment, starting with a
// dash (or a dot) at the first point.

#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

void add_dashed_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float dash, float gap, float width, ImU32 col);
void add_dotted_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float spacing, float radius, ImU32 col);
// A solid line in the runs of its segments that meet the clip: it is broken where a segment lies
// wholly outside the clip grown by more than the width, where neither its ends nor joins show.
void add_solid_polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, float width, ImU32 col);

}  // namespace tavrik
