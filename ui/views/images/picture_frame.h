#pragma once
// What decoding one picture file gives: display-ready frames (premultiplied RGBA, at most 1600
// pixels on the longest side), the first frame of a streamed animation, or a fixed failure
// text shown in place of the picture.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "ui/kit/paint/icon_texture.h"
#include "ui/kit/swatches.h"

namespace tavrik {

inline constexpr std::string_view couldnt_read_image = "Couldn't read image";
inline constexpr std::string_view unsupported_image = "Unsupported image format";
inline constexpr std::string_view image_too_large = "Image too large";

// Limits every decode keeps, checked on the header's fields before any pixel buffer exists.
inline constexpr std::uint32_t picture_side_limit = 16384;
inline constexpr std::uint64_t picture_memory_limit = 536'870'912;  // bytes one decode may allocate
inline constexpr std::uint64_t whole_read_limit = 268'435'456;      // files read whole
inline constexpr std::uint32_t picture_shown_side = 1600;

struct PictureFrame {
    RgbaPixels image;    // premultiplied
    double delay = 0.0;  // seconds on screen; 0 for a still
};

// The size a picture is shown at, in points, where it isn't that of its pixels.
struct ShownSize {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const ShownSize&, const ShownSize&) = default;
};

// The formats whose long animations are streamed rather than held.
enum class AnimationFormat : std::uint8_t { Gif, WebP };

// `Streamed`: an animation too long to hold; `frames` has its first frame only, and the rest
// are decoded again and again from the file by a frame stream.
struct DecodedPicture {
    enum class Kind : std::uint8_t { Frames, Streamed, Failed };
    Kind kind = Kind::Failed;
    std::vector<PictureFrame> frames;
    AnimationFormat format = AnimationFormat::Gif;  // of Streamed
    std::string message;  // of a failure
    // The first frame's swatches, taken from its straight-alpha pixels when the decoder had them.
    std::optional<Swatches> first_swatches;
    // An SVG picture's own width and height (or view box): it is shown at that size as a PNG is
    // at its pixels, its pixels drawn finer; none: shown at its pixels' size.
    std::optional<ShownSize> shown;

    static DecodedPicture still(RgbaPixels image) {
        DecodedPicture d;
        d.kind = Kind::Frames;
        d.frames.push_back({std::move(image), 0.0});
        return d;
    }
    static DecodedPicture failed(std::string_view text) {
        DecodedPicture d;
        d.message = std::string(text);
        return d;
    }
};

}  // namespace tavrik
