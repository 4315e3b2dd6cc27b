#include "ui/kit/paint/icon_texture.h"

#include <mutex>
#include <utility>

namespace tavrik {
namespace {

std::mutex maker_mutex;
std::shared_ptr<TextureMaker>& maker_slot() {
    static std::shared_ptr<TextureMaker> slot;
    return slot;
}

}  // namespace

void make_mask(RgbaPixels& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        const std::uint8_t a = pixels.rgba[i + 3];
        pixels.rgba[i] = pixels.rgba[i + 1] = pixels.rgba[i + 2] = a;
    }
}

void set_texture_maker(std::shared_ptr<TextureMaker> maker) {
    std::lock_guard lock(maker_mutex);
    maker_slot() = std::move(maker);
}

std::shared_ptr<TextureMaker> texture_maker() {
    std::lock_guard lock(maker_mutex);
    return maker_slot();
}

IconTexture::~IconTexture() {
    if (maker_ && id_) maker_->release(id_);
}

std::shared_ptr<const IconTexture> make_icon_texture(std::string_view name, const RgbaPixels& pixels) {
    std::shared_ptr<TextureMaker> maker = texture_maker();
    if (!maker || pixels.width == 0 || pixels.height == 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return nullptr;
    ImTextureID id = maker->make(name, pixels);
    if (!id) return nullptr;
    return std::make_shared<const IconTexture>(std::move(maker), id);
}

}  // namespace tavrik
