#pragma once
// Boards (".canvas") and drawings (".excalidraw") shown as pictures: their SVG, drawn by the
// renderers the application installs once at start-up, rasterised from memory with no base
// file (references to other files or addresses load nothing); SVG picture files the same way. Until a renderer is installed a
// board shows "Couldn't show board" and a drawing "Drawing previews aren't in this build".
// Also the PNG writer the board export uses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/views/images/picture_frame.h"

namespace tavrik {

class Fs;

inline constexpr std::uint64_t preview_file_limit = 33'554'432;  // 32 MiB

inline constexpr std::string_view drawing_too_large = "Drawing too large";
inline constexpr std::string_view couldnt_read_drawing = "Couldn't read drawing";
inline constexpr std::string_view nothing_drawn_yet = "Nothing drawn yet";
inline constexpr std::string_view drawing_previews_not_built = "Drawing previews aren't in this build";
inline constexpr std::string_view board_too_large = "Board too large";
inline constexpr std::string_view couldnt_show_board = "Couldn't show board";
inline constexpr std::string_view nothing_on_board = "Nothing on this board yet";
inline constexpr std::string_view couldnt_read_board = "Couldn't read board";

// The board renderer: the SVG of the whole board in the dark or light look, or none when the
// file can't be read, isn't a board or has no cards. Read from any decode worker.
using BoardSvgRenderer = std::function<std::optional<std::string>(Fs& fs, std::string_view path, bool dark)>;

// What a drawing renderer makes of a drawing file's text (never empty or only white space):
// the SVG of its elements that are not deleted, with a 16-unit margin, or why there is none.
struct DrawingSvg {
    enum class Kind : std::uint8_t { Svg, Unreadable, Empty };
    Kind kind = Kind::Unreadable;
    std::string svg;
};
using DrawingSvgRenderer = std::function<DrawingSvg(std::string_view text, bool dark)>;

// Each slot is filled once, before the first picture request; a second fill keeps the first.
void set_board_svg_hook(BoardSvgRenderer renderer);
void set_drawing_svg_hook(DrawingSvgRenderer renderer);

// Whether the applied theme is dark; previews read it when they are drawn.
void set_previews_dark(bool dark);
bool previews_dark();

// The two preview branches of the decode dispatcher.
DecodedPicture decode_drawing_preview(Fs& fs, std::string_view path);
DecodedPicture decode_board_preview(Fs& fs, std::string_view path);
// An SVG picture file drawn as `rasterize_svg` draws it, from its own text only, and shown at
// its own size: "Image too large" past the preview size limit, "Unsupported image format"
// when it can't be drawn.
DecodedPicture decode_svg_picture(Fs& fs, std::string_view path);

// SVG text as one frame: scaled by min(1600 / its longest side, 2), premultiplied; a failure
// (not SVG, nothing to draw, a raster too large) is `Failed` with an empty text.
DecodedPicture rasterize_svg(std::string_view svg);

// The SVG drawn at `scale` (at least 0.01, at most what keeps the longest side within 16384
// pixels) as the bytes of a straight-alpha 8-bit RGBA PNG file; none when it can't be drawn or
// encoded.
std::optional<std::string> svg_to_png(std::string_view svg, float scale);

}  // namespace tavrik
