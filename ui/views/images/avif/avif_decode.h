#pragma once
// AVIF pictures: our container reader finds the coded AV1 data, dav1d decodes it (one thread,
// a frame delay of 1, at most 67,108,864 pixels a frame) and the Y'CbCr planes are turned into
// straight RGBA here. An image sequence's colour track gives the frames, else the primary item.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "shared/result.h"
#include "ui/views/images/fit_picture.h"
#include "ui/views/images/picture_frame.h"

struct Dav1dContext;

namespace tavrik {

inline constexpr std::uint32_t avif_picture_size_limit = 67'108'864;

// One decoded picture's planes. Samples of more than 8 bits take two bytes, little-endian.
struct Av1Picture {
    std::uint32_t width = 0, height = 0;
    enum class Layout : std::uint8_t { Monochrome, Yuv420, Yuv422, Yuv444 };
    Layout layout = Layout::Yuv444;
    bool wide_samples = false;      // stored in two bytes
    std::uint8_t high_bit_depth = 0;  // the sequence header's code: 0, 1 or 2
    std::uint8_t matrix = 2;        // the matrix-coefficients code
    bool full_range = true;
    const std::uint8_t* plane[3] = {};
    std::size_t luma_stride = 0, chroma_stride = 0;
    std::optional<std::int64_t> timestamp;
    std::shared_ptr<void> owner;  // keeps the planes alive
};

// An AV1 decoder and the pictures it gave that nobody took yet.
class Av1Decoder {
public:
    static std::optional<Av1Decoder> open();
    Av1Decoder(Av1Decoder&&) noexcept;
    Av1Decoder& operator=(Av1Decoder&&) noexcept;
    ~Av1Decoder();

    std::deque<Av1Picture> queue;

private:
    friend Result<void> send_av1_sample(Av1Decoder& decoder, std::string_view bytes, std::int64_t index);
    explicit Av1Decoder(Dav1dContext* context) : context_(context) {}
    Dav1dContext* context_ = nullptr;
};

// Sends one sample tagged with its index and queues every picture the decoder has ready.
Result<void> send_av1_sample(Av1Decoder& decoder, std::string_view bytes, std::int64_t index);
// The first picture one item's coded data decodes to.
Result<Av1Picture> decode_av1_still(std::string_view bytes);
// The colour picture, with the alpha picture's values as alpha, as straight 8-bit RGBA.
Result<StraightPixels> convert_av1_picture(const Av1Picture& colour, const Av1Picture* alpha, bool premultiplied);

// Frames (more than one: an animation of up to 300 frames and 16,777,216 fitted pixels, past
// which only the first is kept, still), or "Couldn't read image" / "Unsupported image format".
DecodedPicture decode_avif(std::string_view bytes);

}  // namespace tavrik
