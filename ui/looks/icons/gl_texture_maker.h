#pragma once
// Icon textures in the window's OpenGL context (the one Dear ImGui's renderer draws with).
// Pixels arrive premultiplied and are uploaded straight, as the renderer blends them.

#include <memory>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

// Must be made and used on the thread whose OpenGL context is current.
std::shared_ptr<TextureMaker> make_gl_texture_maker();

}  // namespace tavrik
