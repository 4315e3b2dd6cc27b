#include "ui/kit/paint/png_encode.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace tavrik {
namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string bytes;
    std::vector<png_const_bytep> rows;
    ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void png_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngWrite*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}
void png_flush_none(png_structp) {}
void png_write_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_write_quiet(png_structp, png_const_charp) {}

}  // namespace

std::optional<std::string> encode_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                                      PngEffort effort) {
    if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return std::nullopt;
    auto w = std::make_unique<PngWrite>();
    w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_write_fail, png_write_quiet);
    if (!w->png) return std::nullopt;
    w->info = png_create_info_struct(w->png);
    if (!w->info) return std::nullopt;
    if (setjmp(png_jmpbuf(w->png))) return std::nullopt;
    png_set_write_fn(w->png, w.get(), png_to_string, png_flush_none);
    if (effort == PngEffort::Fast) {
        // One filter per row and zlib's quickest level: a 1280x800 frame in a few milliseconds.
        png_set_filter(w->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(w->png, Z_BEST_SPEED);
    }
    png_set_IHDR(w->png, w->info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    w->rows.resize(height);
    for (std::uint32_t y = 0; y < height; ++y) w->rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_write_info(w->png, w->info);
    png_write_image(w->png, const_cast<png_bytepp>(w->rows.data()));
    png_write_end(w->png, nullptr);
    return std::move(w->bytes);
}

}  // namespace tavrik
