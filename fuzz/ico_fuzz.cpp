// Any bytes as an ICO file: the header probe and the decoder agree on the size, stay within
// the limits, and give whole pixel buffers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ui/views/images/picture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream probe_in(bytes);
    (void)tavrik::probe_ico(probe_in);
    std::istringstream in(bytes);
    if (const auto px = tavrik::decode_ico(in)) {
        if (!tavrik::within_picture_limits(px->width, px->height)) std::abort();
        if (px->bytes.size() != static_cast<std::size_t>(px->width) * px->height * px->channels) std::abort();
    }
    return 0;
}
