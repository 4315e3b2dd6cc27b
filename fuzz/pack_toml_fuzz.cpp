// Any bytes as an icon pack's pack.toml: read without crashing, and every [files] entry either
// a look or a message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/looks/icons/pack_toml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Result<tavrik::PackToml> read = tavrik::read_pack_toml(text);
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    if (!read->has_files && !read->files.empty()) std::abort();
    for (const auto& [key, look] : read->files)
        if (!look && look.error().empty()) std::abort();
    return 0;
}
