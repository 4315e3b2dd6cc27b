#include "ui/looks/icons/gl_texture_maker.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "ui/kit/paint/paint_count.h"
#include "ui/kit/paint/textures_held.h"

namespace tavrik {
namespace {

class GlTextureMaker final : public TextureMaker {
public:
    ImTextureID make(std::string_view, const RgbaPixels& pixels) override {
        std::vector<std::uint8_t> straight = pixels.rgba;
        for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
            const unsigned a = straight[i + 3];
            for (int c = 0; c < 3; ++c)
                straight[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
        }
        GLuint id = 0;
        glGenTextures(1, &id);
        if (id == 0) return nullptr;
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, straight.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        note_texture_upload(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
        const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
        note_texture_made(texture, static_cast<int>(pixels.width), static_cast<int>(pixels.height));
        return texture;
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
