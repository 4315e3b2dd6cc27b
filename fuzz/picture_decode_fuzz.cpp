// Any bytes, under any picture name, through the decode dispatcher and the size probe: no
// crash, no allocation past the limits, and every frame within 1600 pixels and whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fs/mem_fs.h"
#include "ui/views/images/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr const char* names[] = {"a.png", "a.jpg", "a.gif", "a.webp", "a.bmp", "a.ico", "a.avif", "a"};
    const std::string name = names[data[0] % (sizeof names / sizeof names[0])];
    std::unique_ptr<tavrik::MemFs> fs = tavrik::MemFs::empty();
    if (!fs->write(name, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1))) return 0;
    (void)tavrik::probe_picture_size(*fs, name);
    const tavrik::DecodedPicture d = tavrik::decode_picture_file(*fs, name);
    if (d.kind == tavrik::DecodedPicture::Kind::Failed && d.message.empty()) std::abort();
    for (const tavrik::PictureFrame& f : d.frames) {
        if (f.image.width == 0 || f.image.height == 0 || f.image.width > 1600 || f.image.height > 1600) std::abort();
        if (f.image.rgba.size() != static_cast<std::size_t>(f.image.width) * f.image.height * 4) std::abort();
    }
    return 0;
}
