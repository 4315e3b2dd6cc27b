#pragma once
// The app mark: a violet rounded square carrying the lower-case initial in near-black, built
// as SVG text and drawn with librsvg. Two forms: lifted (with a drop shadow, for Apple
// platforms) and full-bleed (the square grown to nearly fill the canvas). The letter is set in
// the body font's family when there is one, else drawn as a stroked path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

inline constexpr std::string_view mark_square_color = "#a78bfa";
inline constexpr std::string_view mark_letter_color = "#19191d";

// The text letter in `family` (escaped for an XML attribute), else the path letter.
std::string mark_letter(const std::optional<std::string>& family, std::string_view color);
// The mark's SVG elements for a 1024 by 1024 canvas, and the whole SVG text around them.
std::string app_mark_svg_body(const std::optional<std::string>& family, bool full_bleed);
std::string app_mark_svg(const std::optional<std::string>& family, bool full_bleed);
// The interface font's file: the body font's, when it is a regular file.
std::optional<std::string> interface_font_file();
// The family of the body font, if one is installed.
std::optional<std::string> mark_font_family();

// The mark at size by size pixels, straight RGBA; none for a size of 0, one too large to draw,
// or an SVG that cannot be drawn.
std::optional<RgbaPixels> render_app_mark(std::uint32_t size, bool full_bleed);
// The mark at 1024 by 1024 pixels as PNG.
Result<std::string> render_app_mark_png(bool full_bleed);
// The letter alone in `color` on a transparent 1024 by 1024 canvas, as PNG.
Result<std::string> render_mark_letter(std::string_view color);
// The 660 by 420 background of the disk image's window, straight RGBA.
std::optional<RgbaPixels> render_dmg_background();
// The mark as the window's icon: 512 pixels, full-bleed.
std::optional<RgbaPixels> window_icon();

// An 8-bit RGBA PNG of straight pixels.
Result<std::string> encode_png(const RgbaPixels& pixels);

}  // namespace tavrik
