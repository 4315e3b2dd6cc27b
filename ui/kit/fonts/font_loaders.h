#pragma once
// ImGui font loaders beside FreeType's own. A variable face drawn at one instance: FreeType's
// loader with the face's design coordinates set once it is open. A colour bitmap face (colour
// emoji): its nearest strike scaled to the size the text asks for. The system's fallback faces
// as sources merged into a font, so that ImGui's own text (its text fields) finds the characters
// the font's faces lack where the kit's layout finds them.

#include <memory>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

// From here on, a character the colour emoji face has is drawn from it first.
inline constexpr char32_t first_colour_first = 0x1F000;

struct VariableInstanceLoader {
    ImFontLoader loader;  // first, so a source's loader pointer leads back here
    float weight = 0.0f;  // 0 leaves the axis at its default
    float opsz = 0.0f;
};

// Needs the atlas's own loader to be FreeType's.
VariableInstanceLoader make_variable_instance_loader(float weight, float opsz);
const ImFontLoader* colour_bitmap_loader();

class FallbackFaceSet;

// The two fallback sources of one atlas's fonts. `rest`, merged last, draws a character from the
// first fallback face that has it (`system_fallback_faces()`, the colour emoji face first).
// `colour_first`, merged right after a font's main face, draws only the characters from
// `first_colour_first` on that the colour emoji face has, ahead of a text face's plain ones.
// Adding either to a font reads nothing: a face's file is read and opened when a character first
// needs it, once for all the fonts of the atlas, and closed with the last font that has a source.
// Needs the atlas's own loader to be FreeType's; must outlive the atlas.
struct FallbackSources {
    struct Loader {
        ImFontLoader loader;  // first, so a source's loader pointer leads back here
        FallbackSources* owner = nullptr;
        bool colour_only = false;
    };
    FallbackSources();
    FallbackSources(const FallbackSources&) = delete;
    FallbackSources& operator=(const FallbackSources&) = delete;

    Loader colour_first, rest;
    std::weak_ptr<FallbackFaceSet> faces;
};

// Merges the loader's source into `font`, after the sources it has.
void add_fallback_source(ImFontAtlas& atlas, ImFont* font, const FallbackSources::Loader& loader);

}  // namespace tavrik
