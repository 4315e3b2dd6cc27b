#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

// Everything a PNG read holds lives here, on the heap, so a libpng error's long jump leaves
// nothing half-made on the stack.
struct PngOutcome {
    std::optional<PictureSize> size;
    std::optional<StraightPixels> pixels;
};

struct PngRead {
    PngOutcome out;  // filled as the read goes: kept whole through a long jump
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void png_from_stream(png_structp png, png_bytep data, png_size_t length) {
    auto* in = static_cast<std::istream*>(png_get_io_ptr(png));
    in->read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
    if (static_cast<png_size_t>(in->gcount()) != length) png_error(png, "truncated");
}

void png_quiet(png_structp, png_const_charp) {}

void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool start_png(PngRead& r, std::istream& in) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    png_set_read_fn(r.png, &in, png_from_stream);
    png_set_user_limits(r.png, picture_side_limit, picture_side_limit);
    png_set_chunk_malloc_max(r.png, 8u << 20);
    return true;
}

// The header's size within the limits and, when `pixels` is asked, every row as 8-bit RGBA.
PngOutcome decode_png_rows(std::istream& in, bool pixels) {
    auto r = std::make_unique<PngRead>();
    if (!start_png(*r, in)) return {};
    if (setjmp(png_jmpbuf(r->png))) return std::move(r->out);
    png_read_info(r->png, r->info);
    const png_uint_32 w = png_get_image_width(r->png, r->info);
    const png_uint_32 h = png_get_image_height(r->png, r->info);
    if (!within_picture_limits(w, h)) return std::move(r->out);
    r->out.size = PictureSize{w, h};
    if (!pixels) return std::move(r->out);
    // Every form becomes 8-bit RGBA.
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xff, PNG_FILLER_AFTER);
    (void)png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != static_cast<png_size_t>(w) * 4) return std::move(r->out);
    r->pixels.resize(static_cast<std::size_t>(w) * h * 4);
    r->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) r->rows[y] = r->pixels.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(r->png, r->rows.data());
    r->out.pixels = StraightPixels{w, h, 4, std::move(r->pixels)};
    return std::move(r->out);
}

}  // namespace

std::optional<PictureSize> probe_png(std::istream& in) {
    return decode_png_rows(in, false).size;
}

std::optional<StraightPixels> decode_png(std::istream& in) { return std::move(decode_png_rows(in, true).pixels); }

}  // namespace tavrik
