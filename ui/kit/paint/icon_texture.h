#pragma once
// Icon pictures as pixels, and the GUI textures made of them. The window's renderer installs a
// `TextureMaker`; without one (headless, or before the window exists) no texture is made and
// pictures are not drawn, so their icons show their built-in drawing or fallback.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace tavrik {

// RGBA, 8 bits a channel, premultiplied by alpha, rows top to bottom.
struct RgbaPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const RgbaPixels&, const RgbaPixels&) = default;
};

// Every pixel white with its own alpha, (a, a, a, a): a mask the painter colours.
void make_mask(RgbaPixels& pixels);

// Makes textures with linear filtering both ways, clamped edges and no mipmaps.
class TextureMaker {
public:
    virtual ~TextureMaker() = default;
    // Null when no texture could be made.
    virtual ImTextureID make(std::string_view name, const RgbaPixels& pixels) = 0;
    virtual void release(ImTextureID texture) = 0;
    // A texture of the window's pixels, nearest filtered and opaque, filled by copy_screen; null
    // where the renderer can't copy its back buffer.
    virtual ImTextureID make_screen_copy(int /*width*/, int /*height*/) { return nullptr; }
    // While a frame is painted: the back buffer's pixels from (x, y), the top left's, into it.
    virtual void copy_screen(ImTextureID /*texture*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
};

// Installed by the renderer; null: none.
void set_texture_maker(std::shared_ptr<TextureMaker> maker);
std::shared_ptr<TextureMaker> texture_maker();

// A texture that frees itself with the maker that made it.
class IconTexture {
public:
    IconTexture(std::shared_ptr<TextureMaker> maker, ImTextureID id) : maker_(std::move(maker)), id_(id) {}
    ~IconTexture();
    IconTexture(const IconTexture&) = delete;
    IconTexture& operator=(const IconTexture&) = delete;
    ImTextureID id() const { return id_; }

private:
    std::shared_ptr<TextureMaker> maker_;
    ImTextureID id_ = nullptr;
};

// A texture of the pixels through the installed maker; null when there is none or it failed.
std::shared_ptr<const IconTexture> make_icon_texture(std::string_view name, const RgbaPixels& pixels);

}  // namespace tavrik
