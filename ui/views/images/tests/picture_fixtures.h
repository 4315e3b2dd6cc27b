#pragma once
// Pictures made in memory for the decode tests: solid PNG and JPEG files and their damaged
// forms.

#include <cstdint>
#include <string>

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

}  // namespace tavrik::picture_fixtures
