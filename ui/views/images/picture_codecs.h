#pragma once
// The still-picture codecs, each reading from a stream under the decode limits: the header's
// width and height are checked (at most 16384 a side, pixels within 512 MiB) before any pixel
// buffer is made. PNG through libpng, JPEG through libjpeg-turbo (a progressive file stops
// past 1,000 scans), BMP through stb_image with its allocations counted, ICO by hand, WebP
// through libwebp. Any failure is none: the caller shows "Unsupported image format".

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <vector>
#include <optional>
#include <span>
#include <string_view>

#include "ui/views/images/fit_picture.h"

namespace tavrik {

enum class PictureFormat : std::uint8_t { Unknown, Png, Jpeg, Gif, WebP, Bmp, Ico };

// The format the first bytes of a file name; the extension plays no part.
PictureFormat sniff_picture_format(std::span<const std::uint8_t> head);

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Whether a header's size may be decoded: both sides 1..16384 and `bytes_per_pixel` of them
// within 512 MiB.
bool within_picture_limits(std::uint64_t width, std::uint64_t height, std::uint32_t bytes_per_pixel = 4);

// Header sizes, read without decoding pixels; none past the limits or on any error.
std::optional<PictureSize> probe_png(std::istream& in);
std::optional<PictureSize> probe_jpeg(std::istream& in);
std::optional<PictureSize> probe_bmp(std::istream& in);
std::optional<PictureSize> probe_ico(std::istream& in);
std::optional<PictureSize> probe_gif(std::istream& in);
std::optional<PictureSize> probe_webp(std::istream& in);

std::optional<StraightPixels> decode_png(std::istream& in);
std::optional<StraightPixels> decode_jpeg(std::istream& in);
std::optional<StraightPixels> decode_bmp(std::istream& in);
std::optional<StraightPixels> decode_ico(std::istream& in);
// The first frame of a WebP file held in memory.
std::optional<StraightPixels> decode_webp(std::string_view bytes);

// GIF frames, each the whole logical screen with the frame composed onto it, straight RGBA,
// with its delay in milliseconds as the file states it. `more` sees each frame as it is made
// and stops the reading by answering false. None when the file is damaged before its first
// frame or its screen passes the limits; damage later keeps the frames before it.
struct AnimatedFrame {
    StraightPixels image;
    int delay_ms = 0;
};
// One step through an animation's frames: a frame, damaged data, or the end.
struct FrameStep {
    enum class Kind : std::uint8_t { Frame, Error, End };
    Kind kind = Kind::End;
    AnimatedFrame frame;
};
class FrameSequence {
public:
    virtual ~FrameSequence() = default;
    virtual FrameStep next() = 0;
};
// A GIF's frames read record by record from `in`; none when its screen can't be opened or
// passes `screen_limit` pixels (or 16384 a side).
std::unique_ptr<FrameSequence> open_gif_frames(std::unique_ptr<std::istream> owned, std::istream& in,
                                               std::uint64_t screen_limit);
// An animated WebP's frames from the file's bytes; none for a still WebP or a canvas past
// 16384 a side or 64 MiB of RGBA.
std::unique_ptr<FrameSequence> open_webp_frames(std::string bytes);
// The frames up to the end, the first damage, or `more` answering false on the frame it was
// shown (that frame is kept); none when there is no frame.
std::optional<std::vector<AnimatedFrame>> read_frames(FrameSequence& frames,
                                                      const std::function<bool(const AnimatedFrame&)>& more);

std::optional<std::vector<AnimatedFrame>> decode_gif(std::istream& in,
                                                     const std::function<bool(const AnimatedFrame&)>& more);
// The frames of an animated WebP held in memory, composed by libwebp, in the same form; none
// for a still WebP or a canvas past 16384 a side or 64 MiB of RGBA.
std::optional<std::vector<AnimatedFrame>> decode_webp_frames(std::string_view bytes,
                                                             const std::function<bool(const AnimatedFrame&)>& more);
inline constexpr std::uint64_t webp_canvas_limit = 67'108'864;

// A GIF frame's own rectangle is refused beyond this many pixels.
inline constexpr std::uint64_t gif_frame_pixel_limit = 16'777'216;

// Scans a progressive JPEG may hold before its decode stops.
inline constexpr int jpeg_scan_limit = 1000;

}  // namespace tavrik
