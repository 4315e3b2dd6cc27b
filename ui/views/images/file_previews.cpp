#include "ui/views/images/file_previews.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "fs/fs.h"
#include "shared/utf8.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/kit/paint/png_encode.h"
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

namespace {

DecodedPicture rasterize_tree(const SvgTree& tree) {
    if (!(tree.size.width > 0) || !(tree.size.height > 0)) return DecodedPicture::failed("");
    const SvgSize& size = tree.size;
    const double s = std::min(picture_shown_side / std::max(size.width, size.height), 2.0);
    const auto side = [s](double v) { return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(v * s)), 1); };
    std::optional<RgbaPixels> pixels = rasterize_svg_tree(side(size.width), side(size.height), s, tree);
    if (!pixels) return DecodedPicture::failed("");
    return DecodedPicture::still(std::move(*pixels));
}

}  // namespace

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

DecodedPicture decode_svg_picture(Fs& fs, std::string_view path) {
    if (too_long(fs, path)) return DecodedPicture::failed(image_too_large);
    FsResult<std::string> text = fs.read(path);
    if (!text) return DecodedPicture::failed(couldnt_read_image);
    const std::optional<SvgTree> tree = parse_svg_tree(*text, preview_svg_limit);
    DecodedPicture out = tree ? rasterize_tree(*tree) : DecodedPicture::failed("");
    if (out.kind == DecodedPicture::Kind::Failed) return DecodedPicture::failed(unsupported_image);
    out.shown = ShownSize{static_cast<float>(tree->size.width), static_cast<float>(tree->size.height)};
    return out;
}

DecodedPicture rasterize_svg(std::string_view svg) {
    const std::optional<SvgTree> tree = parse_svg_tree(svg, preview_svg_limit);
    if (!tree) return DecodedPicture::failed("");
    return rasterize_tree(*tree);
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
