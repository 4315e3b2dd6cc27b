#pragma once
// The app mark's drawn-in animation copies the shapes painted for the mark once, scaled and
// moved for each frame.

#include <span>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

// One painted shape: a draw command's triangles with the clip rectangle they were painted under.
struct ClippedShape {
    ImRect clip;
    ImTextureID texture = nullptr;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;  // into `vertices`
};

// The shapes copied, every point p of each shape and of its clip rectangle becoming
// p × scale + offset; colours, texture coordinates and indices unchanged.
std::vector<ClippedShape> mark_animation_transform(std::span<const ClippedShape> shapes, float scale, ImVec2 offset);

}  // namespace tavrik
