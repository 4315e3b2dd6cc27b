// stb_image for BMP alone, its functions private to this file, every allocation counted
// against the per-decode memory limit.

#include <cstdlib>
#include <cstring>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik::bmp_memory {

// Bytes the decode on this thread holds; an allocation past the limit fails.
thread_local std::uint64_t held = 0;
constexpr std::size_t header = 16;

void* take(std::size_t size) {
    if (size > picture_memory_limit || held + size > picture_memory_limit) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    held += size;
    return block + header;
}

void give(void* p) {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - header;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    held -= size;
    std::free(block);
}

void* retake(void* p, std::size_t size) {
    if (!p) return take(size);
    unsigned char* block = static_cast<unsigned char*>(p) - header;
    std::size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    void* fresh = take(size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, p, old < size ? old : size);
    give(p);
    return fresh;
}

}  // namespace tavrik::bmp_memory

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) ::tavrik::bmp_memory::take(size)
#define STBI_REALLOC(p, size) ::tavrik::bmp_memory::retake(p, size)
#define STBI_FREE(p) ::tavrik::bmp_memory::give(p)
#define STBI_ASSERT(x) ((void)0)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tavrik {

namespace {

int bmp_read(void* user, char* data, int size) {
    auto* in = static_cast<std::istream*>(user);
    in->read(data, size);
    return static_cast<int>(in->gcount());
}

void bmp_skip(void* user, int n) {
    auto* in = static_cast<std::istream*>(user);
    if (n < 0) {
        in->clear();
        in->seekg(n, std::ios::cur);
    } else {
        in->ignore(n);
    }
}

int bmp_eof(void* user) { return static_cast<std::istream*>(user)->eof() ? 1 : 0; }

constexpr stbi_io_callbacks bmp_callbacks{bmp_read, bmp_skip, bmp_eof};

}  // namespace

std::optional<PictureSize> probe_bmp(std::istream& in) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_callbacks(&bmp_callbacks, &in, &w, &h, &channels)) return std::nullopt;
    if (!within_picture_limits(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) return std::nullopt;
    return PictureSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

std::optional<StraightPixels> decode_bmp(std::istream& in) {
    bmp_memory::held = 0;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_callbacks(&bmp_callbacks, &in, &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    StraightPixels out{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 4, {}};
    out.bytes.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace tavrik
