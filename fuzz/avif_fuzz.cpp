// Any bytes as an AVIF file: a picture within the limits (every frame whole) or a failure text,
// never a crash or an allocation past the caps libavif is given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/views/images/avif/avif_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tavrik::DecodedPicture d = tavrik::decode_avif(std::string_view(reinterpret_cast<const char*>(data), size));
    if (d.kind == tavrik::DecodedPicture::Kind::Failed && d.message.empty()) std::abort();
    for (const tavrik::PictureFrame& f : d.frames) {
        if (f.image.width == 0 || f.image.height == 0 || f.image.width > 1600 || f.image.height > 1600) std::abort();
        if (f.image.rgba.size() != static_cast<std::size_t>(f.image.width) * f.image.height * 4) std::abort();
    }
    return 0;
}
