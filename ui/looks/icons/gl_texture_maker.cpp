#include "ui/looks/icons/gl_texture_maker.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "ui/kit/paint/paint_count.h"
#include "ui/kit/paint/textures_held.h"

namespace tavrik {
namespace {

// A new texture of the pixels given (none: contents left undefined), clamped at its edges;
// null when none could be made. The texture bound before stays bound.
ImTextureID new_texture(GLint filter, GLint format, int width, int height, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return nullptr;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(format), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
    note_texture_made(texture, width, height);
    return texture;
}

class GlTextureMaker final : public TextureMaker {
public:
    ImTextureID make(std::string_view, const RgbaPixels& pixels) override {
        std::vector<std::uint8_t> straight = pixels.rgba;
        for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            for (int c = 0; c < 3; ++c)
                straight[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
        }
        const int width = static_cast<int>(pixels.width), height = static_cast<int>(pixels.height);
        const ImTextureID texture = new_texture(GL_LINEAR, GL_RGBA, width, height, straight.data());
        if (texture) note_texture_upload(width, height);
        return texture;
    }

    // Opaque, and drawn back only at whole pixels.
    ImTextureID make_screen_copy(int width, int height) override {
        return new_texture(GL_NEAREST, GL_RGB, width, height, nullptr);
    }

    void copy_screen(ImTextureID texture, int x, int y, int width, int height) override {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture)));
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, viewport[3] - y - height, width, height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }

    void release(ImTextureID texture) override {
        note_texture_destroyed(texture);
        const auto id = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture));
        glDeleteTextures(1, &id);
    }
};

}  // namespace

std::shared_ptr<TextureMaker> make_gl_texture_maker() { return std::make_shared<GlTextureMaker>(); }

}  // namespace tavrik
