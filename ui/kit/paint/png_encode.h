#pragma once
// Straight-alpha 8-bit RGBA pixels as the bytes of a PNG file, through libpng.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrik {

// `Small` packs tightly (pictures kept in files and notes); `Fast` spends as little time as
// zlib allows (frames written while the window draws).
enum class PngEffort { Small, Fast };

// None when the sizes don't match the bytes or the encoder fails.
std::optional<std::string> encode_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                                      PngEffort effort = PngEffort::Small);

}  // namespace tavrik
