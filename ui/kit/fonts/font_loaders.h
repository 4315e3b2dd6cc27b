#pragma once
// ImGui font loaders beside FreeType's own. A variable face drawn at one instance: FreeType's
// loader with the face's design coordinates set once it is open. A colour bitmap face (colour
// emoji): its nearest strike scaled to the size the text asks for.

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct VariableInstanceLoader {
    ImFontLoader loader;  // first, so a source's loader pointer leads back here
    float weight = 0.0f;  // 0 leaves the axis at its default
    float opsz = 0.0f;
};

// Needs the atlas's own loader to be FreeType's.
VariableInstanceLoader make_variable_instance_loader(float weight, float opsz);
const ImFontLoader* colour_bitmap_loader();

}  // namespace tavrik
