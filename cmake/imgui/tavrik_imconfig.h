#pragma once
// Dear ImGui's build settings for tavrik: textures are named by pointers (the OpenGL name cast
// to one), as the kit and its texture makers hold them.
typedef void* TavrikTextureId;
#define ImTextureID TavrikTextureId
