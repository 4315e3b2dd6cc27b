#include "ui/kit/paint/textures_held.h"

#include <mutex>
#include <unordered_map>

namespace tavrik {
namespace {

struct Held {
    std::mutex lock;
    std::unordered_map<ImTextureID, std::uint64_t> bytes_of;
    TexturesHeld total;
};

Held& held() {
    static Held h;
    return h;
}

}  // namespace

void note_texture_made(ImTextureID id, int width, int height, int bytes_per_pixel) {
    if (!id || width <= 0 || height <= 0 || bytes_per_pixel <= 0) return;
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                                static_cast<std::uint64_t>(bytes_per_pixel);
    Held& h = held();
    const std::lock_guard guard(h.lock);
    auto [it, added] = h.bytes_of.try_emplace(id, bytes);
    if (added) {
        ++h.total.count;
    } else {
        h.total.bytes -= it->second;
        it->second = bytes;
    }
    h.total.bytes += bytes;
}

void note_texture_destroyed(ImTextureID id) {
    Held& h = held();
    const std::lock_guard guard(h.lock);
    const auto it = h.bytes_of.find(id);
    if (it == h.bytes_of.end()) return;
    --h.total.count;
    h.total.bytes -= it->second;
    h.bytes_of.erase(it);
}

TexturesHeld textures_held() {
    Held& h = held();
    const std::lock_guard guard(h.lock);
    return h.total;
}

}  // namespace tavrik
