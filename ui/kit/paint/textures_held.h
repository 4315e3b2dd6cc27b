#pragma once
// The textures our code has made in the GUI toolkit's renderer (the font atlas, pictures) and
// not yet destroyed, each with its size in bytes. ImGui keeps no list of its own, so every
// place that creates or destroys one notes it here. Any thread may note; reads take the same lock.

#include <cstdint>

#include <imgui.h>

namespace tavrik {

struct TexturesHeld {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;  // the sum of width × height × bytes per pixel
    friend bool operator==(const TexturesHeld&, const TexturesHeld&) = default;
};

// A texture made under `id`. Noting an id that is held already replaces its size; a null id or
// an empty size is not counted.
void note_texture_made(ImTextureID id, int width, int height, int bytes_per_pixel = 4);
// A texture destroyed; an id not held is ignored, so a second destroy counts nothing.
void note_texture_destroyed(ImTextureID id);
TexturesHeld textures_held();

}  // namespace tavrik
