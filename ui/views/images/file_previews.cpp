#include "ui/views/images/file_previews.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <memory>
#include <mutex>

#include "fs/fs.h"
#include "shared/utf8.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/views/images/fit_picture.h"

namespace tavrik {

namespace {

// Board and drawing SVG may carry their pictures inline.
constexpr std::size_t preview_svg_limit = std::size_t{64} << 20;

struct PreviewHooks {
    std::once_flag board_once, drawing_once;
    BoardSvgRenderer board_svg_hook;
    DrawingSvgRenderer drawing_svg_hook;
    std::atomic<bool> board_set{false}, drawing_set{false};
};

PreviewHooks& hooks() {
    static PreviewHooks h;
    return h;
}

std::atomic<bool> dark_look{true};

bool too_long(Fs& fs, std::string_view path) {
    FsResult<FsMeta> meta = fs.metadata(path);
    return meta && meta->len > preview_file_limit;
}

bool is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

}  // namespace

void set_board_svg_hook(BoardSvgRenderer renderer) {
    PreviewHooks& h = hooks();
    std::call_once(h.board_once, [&] {
        h.board_svg_hook = std::move(renderer);
        h.board_set.store(true, std::memory_order_release);
    });
}

void set_drawing_svg_hook(DrawingSvgRenderer renderer) {
    PreviewHooks& h = hooks();
    std::call_once(h.drawing_once, [&] {
        h.drawing_svg_hook = std::move(renderer);
        h.drawing_set.store(true, std::memory_order_release);
    });
}

void set_previews_dark(bool dark) { dark_look.store(dark, std::memory_order_relaxed); }
bool previews_dark() { return dark_look.load(std::memory_order_relaxed); }

DecodedPicture decode_drawing_preview(Fs& fs, std::string_view path) {
    if (too_long(fs, path)) return DecodedPicture::failed(drawing_too_large);
    FsResult<std::string> text = fs.read(path);
    if (!text || !is_utf8(*text)) return DecodedPicture::failed(couldnt_read_drawing);
    if (is_blank(*text)) return DecodedPicture::failed(nothing_drawn_yet);
    PreviewHooks& h = hooks();
    if (!h.drawing_set.load(std::memory_order_acquire)) return DecodedPicture::failed(drawing_previews_not_built);
    DrawingSvg svg = h.drawing_svg_hook(*text, previews_dark());
    if (svg.kind == DrawingSvg::Kind::Empty) return DecodedPicture::failed(nothing_drawn_yet);
    if (svg.kind != DrawingSvg::Kind::Svg) return DecodedPicture::failed(couldnt_read_drawing);
    DecodedPicture out = rasterize_svg(svg.svg);
    if (out.kind == DecodedPicture::Kind::Failed) return DecodedPicture::failed(couldnt_read_drawing);
    return out;
}

DecodedPicture decode_board_preview(Fs& fs, std::string_view path) {
    if (too_long(fs, path)) return DecodedPicture::failed(board_too_large);
    PreviewHooks& h = hooks();
    if (!h.board_set.load(std::memory_order_acquire)) return DecodedPicture::failed(couldnt_show_board);
    std::optional<std::string> svg = h.board_svg_hook(fs, path, previews_dark());
    if (!svg) return DecodedPicture::failed(nothing_on_board);
    DecodedPicture out = rasterize_svg(*svg);
    if (out.kind == DecodedPicture::Kind::Failed) return DecodedPicture::failed(couldnt_read_board);
    return out;
}

DecodedPicture rasterize_svg(std::string_view svg) {
    const std::optional<SvgTree> tree = parse_svg_tree(svg, preview_svg_limit);
    if (!tree || !(tree->size.width > 0) || !(tree->size.height > 0)) return DecodedPicture::failed("");
    const SvgSize* size = &tree->size;
    const double s = std::min(picture_shown_side / std::max(size->width, size->height), 2.0);
    const auto side = [s](double v) { return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(v * s)), 1); };
    std::optional<RgbaPixels> pixels = rasterize_svg_tree(side(size->width), side(size->height), s, *tree);
    if (!pixels) return DecodedPicture::failed("");
    return DecodedPicture::still(std::move(*pixels));
}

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

std::optional<std::string> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
    if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return std::nullopt;
    auto w = std::make_unique<PngWrite>();
    w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_write_fail, png_write_quiet);
    if (!w->png) return std::nullopt;
    w->info = png_create_info_struct(w->png);
    if (!w->info) return std::nullopt;
    if (setjmp(png_jmpbuf(w->png))) return std::nullopt;
    png_set_write_fn(w->png, w.get(), png_to_string, png_flush_none);
    png_set_IHDR(w->png, w->info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    w->rows.resize(height);
    for (std::uint32_t y = 0; y < height; ++y) w->rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_write_info(w->png, w->info);
    png_write_image(w->png, const_cast<png_bytepp>(w->rows.data()));
    png_write_end(w->png, nullptr);
    return std::move(w->bytes);
}

std::optional<std::string> svg_to_png(std::string_view svg, float scale) {
    std::optional<SvgSize> size = svg_declared_size(svg, preview_svg_limit);
    if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
    const double k = std::min(std::max(static_cast<double>(scale), 0.01), 16384.0 / std::max(size->width, size->height));
    const auto side = [k](double v) { return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(v * k)), 1); };
    std::optional<RgbaPixels> pixels = render_svg(svg, side(size->width), side(size->height), k, preview_svg_limit);
    if (!pixels) return std::nullopt;
    std::vector<std::uint8_t>& px = pixels->rgba;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 0) {
            px[i] = px[i + 1] = px[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(std::min(255u, px[i + c] * 255u / a));
    }
    return encode_png(pixels->width, pixels->height, px);
}

}  // namespace tavrik
