#pragma once
// Pictures made in memory for the decode tests: solid PNG and JPEG files and their damaged
// forms.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrik::picture_fixtures {

std::string solid_png(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a = 255);
std::string solid_jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                       bool progressive = false);
// A PNG whose header states width by height and whose one IDAT holds a few zero rows.
std::string png_claiming(std::uint32_t width, std::uint32_t height);
// A progressive JPEG with one of its scans repeated until it holds `scans` scans.
std::string jpeg_with_scans(int scans);
std::string solid_bmp(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// An icon of one 32-bit DIB entry, or one PNG entry.
std::string solid_ico(std::uint32_t side, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool png_inside);

// A GIF of `frames` frames over the whole screen, frame i of colour colours[i % size] and the
// given delay in hundredths of a second; `frame_side` other than 0 states a frame of that side.
struct GifColour {
    std::uint8_t r = 0, g = 0, b = 0;
};
std::string solid_gif(std::uint32_t width, std::uint32_t height, std::size_t frames, const std::vector<GifColour>& colours,
                      int delay_cs, std::uint32_t frame_side = 0);

// A still lossless WebP of one colour (no extended header).
std::string solid_webp(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// An animated WebP of `frames` frames, frame i of colour colours[i % size], each `delay_ms` long.
std::string animated_webp(std::uint32_t width, std::uint32_t height, std::size_t frames,
                          const std::vector<GifColour>& colours, int delay_ms);

// Outside tools that make and check fixtures: run one (true when it exits with one of
// `ok_exits`), find one in the system's program folders, read a file it wrote.
bool run_tool(std::vector<std::string> args, std::vector<int> ok_exits = {0});
bool have_tool(const char* program);
std::string read_file(const std::filesystem::path& path);

}  // namespace tavrik::picture_fixtures
