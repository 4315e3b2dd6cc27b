// Any bytes as a GIF or a WebP animation: the block count never reads past the data, and
// whatever it claims, the held frames stay within their limits and every frame is whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "fs/mem_fs.h"
#include "ui/views/images/picture_animation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The format as the decode dispatcher would sniff it, so the seeds start as what they are.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto format = bytes.starts_with("RIFF") ? tavrik::AnimationFormat::WebP : tavrik::AnimationFormat::Gif;
    (void)tavrik::count_animation(bytes, format);
    std::unique_ptr<tavrik::MemFs> fs = tavrik::MemFs::empty();
    if (!fs->write("a", bytes)) return 0;
    auto outcome = tavrik::decode_animation(*fs, "a", format);
    if (const auto* d = std::get_if<tavrik::DecodedPicture>(&outcome)) {
        if (d->frames.empty() || d->frames.size() > tavrik::held_frame_limit) std::abort();
        std::uint64_t pixels = 0;
        for (const tavrik::PictureFrame& f : d->frames) {
            if (f.image.width == 0 || f.image.height == 0 || f.image.width > 1600 || f.image.height > 1600) std::abort();
            if (f.image.rgba.size() != static_cast<std::size_t>(f.image.width) * f.image.height * 4) std::abort();
            pixels += std::uint64_t{f.image.width} * f.image.height;
        }
        if (pixels > tavrik::held_pixel_limit) std::abort();
    }
    // The frame decoder a stream would read from, a few steps in.
    std::unique_ptr<tavrik::FrameSequence> frames = tavrik::open_frame_decoder(*fs, "a", format);
    for (int i = 0; frames && i < 4; ++i)
        if (frames->next().kind != tavrik::FrameStep::Kind::Frame) break;
    return 0;
}
