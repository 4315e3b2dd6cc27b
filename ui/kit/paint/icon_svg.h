#pragma once
// SVG text drawn with librsvg. The text is read from memory with no base file, so references
// to other files or addresses (images, styles, fonts) load nothing; text over 1 MiB is refused
// before it is parsed unless the caller names a larger limit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

inline constexpr std::size_t max_svg_text_bytes = std::size_t{1} << 20;
inline constexpr std::uint32_t icon_picture_side = 64;

// The drawing scaled uniformly so its declared size's longer side is 64 pixels, centred on a
// transparent 64 by 64 canvas; none when the text is not UTF-8, not SVG, or too long.
std::optional<RgbaPixels> render_icon_svg(std::string_view svg);

// The declared size: width and height in pixels, else the view box, else 100 by 100; none when
// the text is not UTF-8, not SVG, or longer than `limit`.
struct SvgSize {
    double width = 0.0;
    double height = 0.0;
};
std::optional<SvgSize> svg_declared_size(std::string_view svg, std::size_t limit = max_svg_text_bytes);

// The drawing with every length multiplied by `scale`, from the canvas's top-left corner, on a
// transparent width by height canvas (at most 16384 a side; a canvas that can't be made gives
// none). Pixels stay premultiplied.
std::optional<RgbaPixels> render_svg(std::string_view svg, std::uint32_t width, std::uint32_t height, double scale,
                                     std::size_t limit = max_svg_text_bytes);

// The drawing at its declared size under a transform: scaled per axis from its top left, then
// moved by the translation in pixels. Otherwise as render_svg.
struct SvgTransform {
    double scale_x = 1.0, scale_y = 1.0;
    double translate_x = 0.0, translate_y = 0.0;
};
std::optional<RgbaPixels> render_svg_transformed(std::string_view svg, std::uint32_t width, std::uint32_t height,
                                                 SvgTransform transform, std::size_t limit = max_svg_text_bytes);

// A document parsed once and drawn as often as needed (on one thread at a time), with its
// declared size.
struct SvgTreeHandle;
struct SvgTree {
    std::shared_ptr<SvgTreeHandle> handle;
    SvgSize size;
};
std::optional<SvgTree> parse_svg_tree(std::string_view svg, std::size_t limit = max_svg_text_bytes);
// The tree scaled by `scale` from the top left into a transparent width by height picture;
// none when a side is 0 (or the width 536,870,912 or more) or the canvas can't be made.
std::optional<RgbaPixels> rasterize_svg_tree(std::uint32_t width, std::uint32_t height, double scale,
                                             const SvgTree& tree);
std::optional<RgbaPixels> rasterize_svg_tree_transformed(std::uint32_t width, std::uint32_t height,
                                                         SvgTransform transform, const SvgTree& tree);

// Premultiplied pixels to straight alpha, as PNG files keep them. The app mark's: each colour
// channel divided by alpha / 255 in doubles, rounded down after adding half, at most 255; a
// fully transparent pixel becomes all zero.
void unpremultiply_mark(RgbaPixels& pixels);
// A board card's picture before it is embedded in an SVG export: each colour channel times
// 255 / alpha in floats, rounded down after adding half, at most 255; pixels of alpha 0 or
// 255 are kept as they are. A trailing partial pixel is left alone.
void unpremultiply_embedded(std::span<std::uint8_t> rgba);

}  // namespace tavrik
